# Sourced by the set-up and test scripts. Run as root through sudo, they leave the build
# folders to the user who called sudo, so that user's later builds can write there.
give_back_build_folders() {
    [ "$(id -u)" = 0 ] && [ -n "${SUDO_UID:-}" ] && [ "$SUDO_UID" != 0 ] || return 0
    for dir in build build-asan build-tsan; do
        [ -e "$dir" ] && chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$dir"
    done
    return 0
}
trap give_back_build_folders EXIT

# Runs a command as root: directly when this is root, else through sudo when there is one.
as_root() {
    if [ "$(id -u)" = 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "$(basename "$0"): this step needs root and there is no sudo: log in as root and run $0 again" >&2
        return 1
    fi
}
