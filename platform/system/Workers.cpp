#include "platform/system/Workers.h"

#include "platform/base/FileDescriptor.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

struct TWorkers::TGroup {
    explicit TGroup(TStartFailure startFailure)
        : StartFailure(std::move(startFailure)), Wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~TGroup() {
        if (Wake >= 0)
            close(Wake);
    }
    TGroup(const TGroup&) = delete;
    TGroup& operator=(const TGroup&) = delete;

    // Joins the threads that have ended, without waiting for any.
    void JoinEnded() {
        std::lock_guard guard(Lock);
        std::erase_if(Threads,
                      [](pthread_t thread) { return pthread_tryjoin_np(thread, nullptr) == 0; });
    }
    bool Empty() {
        std::lock_guard guard(Lock);
        return Threads.empty();
    }
    bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline) {
        std::vector<pthread_t> ending;
        {
            std::unique_lock guard(Lock);
            if (!Ended.wait_until(guard, deadline, [&] { return Running == 0; }))
                return false;
            ending.swap(Threads);
        }
        // Each has said it ended: what is left of it is its return.
        for (const pthread_t thread : ending)
            pthread_join(thread, nullptr);
        return true;
    }

    const TStartFailure StartFailure;
    const int Wake;
    std::stop_source Stop;
    mutable std::mutex Lock;
    std::condition_variable Ended;
    std::size_t Running = 0;        // under Lock
    std::vector<pthread_t> Threads; // under Lock: started and not joined yet
};

namespace {

struct TLaunch {
    std::shared_ptr<TWorkers::TGroup> Group; // null for an abandonable thread
    TWorkerBody Body;
};

void* RunWorker(void* launch) {
    std::unique_ptr<TLaunch> own(static_cast<TLaunch*>(launch));
    own->Body(TWorkerStop{own->Group ? own->Group->Stop.get_token() : std::stop_token(),
                          own->Group ? own->Group->Wake : -1});
    // What the body holds goes before the run hears that it ended: an idle run holds nothing.
    own->Body = nullptr;
    if (auto group = std::move(own->Group)) {
        std::lock_guard guard(group->Lock);
        --group->Running;
        group->Ended.notify_all();
    }
    return nullptr;
}

TResult<void> Launch(const std::shared_ptr<TWorkers::TGroup>& group, bool owned, TWorkerBody body,
                     std::size_t stackBytes) {
    if (group->StartFailure && group->StartFailure())
        return Error("no thread could be started");
    auto* launch = new TLaunch{owned ? group : nullptr, std::move(body)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackBytes > 0)
        pthread_attr_setstacksize(&attributes,
                                  std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
    if (!owned)
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Counted before the thread exists, so that it cannot end before it was counted.
    std::lock_guard guard(group->Lock);
    if (group->Stop.stop_requested()) {
        pthread_attr_destroy(&attributes);
        delete launch;
        return Error("the run is stopping");
    }
    if (owned)
        ++group->Running;
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, &RunWorker, launch);
    pthread_attr_destroy(&attributes);
    if (failed) {
        if (owned)
            --group->Running;
        delete launch;
        return Error(std::string("no thread could be started: ") + std::strerror(failed));
    }
    if (owned)
        group->Threads.push_back(thread);
    return {};
}

// The groups of owners already destroyed whose threads are not all joined yet.
struct TRetired {
    std::mutex Lock;
    std::vector<std::shared_ptr<TWorkers::TGroup>> Groups;

    void Prune() {
        std::erase_if(Groups, [](const auto& group) {
            group->JoinEnded();
            return group->Empty();
        });
    }
};

TRetired& Retired() {
    // Never destroyed: an owner may end during the exit of the process.
    static auto* retired = new TRetired;
    return *retired;
}

} // namespace

TWorkers::TWorkers(TStartFailure startFailure)
    : FGroup(std::make_shared<TGroup>(std::move(startFailure))) {
}

TWorkers::~TWorkers() {
    RequestStop();
    FGroup->JoinEnded();
    TRetired& retired = Retired();
    std::lock_guard guard(retired.Lock);
    retired.Prune();
    if (!FGroup->Empty())
        retired.Groups.push_back(std::move(FGroup));
}

TResult<void> TWorkers::Start(TWorkerBody body, std::size_t stackBytes) {
    FGroup->JoinEnded();
    return Launch(FGroup, true, std::move(body), stackBytes);
}

TResult<void> TWorkers::StartAbandonable(std::function<void()> body, std::size_t stackBytes) {
    return Launch(
        FGroup, false, [body = std::move(body)](const TWorkerStop&) { body(); }, stackBytes);
}

TStartWorker TWorkers::Starter() const {
    return [group = FGroup](TWorkerBody body) { return Launch(group, true, std::move(body), 0); };
}

void TWorkers::RequestStop() {
    // The token's callbacks run here, on the caller's thread: they only wake their worker.
    if (!FGroup->Stop.request_stop() || FGroup->Wake < 0)
        return;
    SignalEventFd(FGroup->Wake);
}

bool TWorkers::Idle() const {
    std::lock_guard guard(FGroup->Lock);
    return FGroup->Running == 0;
}

bool TWorkers::WaitUntilIdle(std::chrono::steady_clock::time_point deadline) {
    return FGroup->WaitUntilIdle(deadline);
}

bool TWorkers::WaitForRetired(std::chrono::steady_clock::time_point deadline) {
    std::vector<std::shared_ptr<TGroup>> groups;
    {
        TRetired& retired = Retired();
        std::lock_guard guard(retired.Lock);
        groups.swap(retired.Groups);
    }
    bool idle = true;
    for (const auto& group : groups)
        idle = group->WaitUntilIdle(deadline) && idle;
    if (!idle) {
        TRetired& retired = Retired();
        std::lock_guard guard(retired.Lock);
        for (auto& group : groups)
            if (!group->Empty())
                retired.Groups.push_back(std::move(group));
    }
    return idle;
}

void TWorkers::ShareMallocArenas() {
    mallopt(M_ARENA_MAX, 2);
}
