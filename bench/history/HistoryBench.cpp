// history-bench: how the memory of past scans grows and how long one run's share of it takes.
#include "scan/history/ScanHistory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string Network = "10.77.0.0/24 gw 02:6c:76:00:00:fe";
constexpr THistoryTime FirstRun = 1767225600; // 2026-01-01T00:00:00Z
constexpr THistoryTime Every = 5 * 60;
constexpr int Rounds = 7;

// Run r of a busy /24: every host in use with its MAC and name, save one host in ten that is
// away in turn, and one that changes its MAC every thousand runs.
TRunRecord MakeRun(int r, int hosts) {
    TRunRecord run{Network, FirstRun + r * Every, {}};
    for (int n = 1; n <= hosts; ++n) {
        if ((n + r) % 10 == 0)
            continue;
        TMacAddress mac{0x02, 0x6c, 0x76, 0x00, 0x00, static_cast<std::uint8_t>(n)};
        if (n == 100)
            mac[4] = static_cast<std::uint8_t>(r / 1000);
        run.InUse.push_back({n, mac, {}, "host-" + std::to_string(n) + ".lan", "dns"});
    }
    return run;
}

std::unique_ptr<TScanHistory> OpenOrExit(const std::string& path) {
    auto open = TScanHistory::Open(path);
    if (!open) {
        std::fprintf(stderr, "history-bench: %s\n", open.Reason().c_str());
        std::exit(1);
    }
    return std::move(open->History);
}

void OrExit(const TResult<void>& done) {
    if (!done) {
        std::fprintf(stderr, "history-bench: %s\n", done.Reason().c_str());
        std::exit(1);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double FileMiB(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size / 1048576.0 : 0.0;
}

struct TFigures {
    double FileMiB = 0;
    double RecallMs = 0; // open and recall, as a run does before its names
    double RecordMs = 0; // open and record, as it does at its end
};

// A history of runs runs, then Rounds more runs measured one by one, each as lumvex-scan does
// it: one open for the recall, one for the record.
TFigures Measure(const std::string& folder, int runs, int hosts) {
    const std::string path = folder + "/history-" + std::to_string(runs) + ".sqlite3";
    {
        auto history = OpenOrExit(path);
        for (int r = 0; r < runs; ++r) {
            OrExit(history->Record(MakeRun(r, hosts)));
            if (r % 5000 == 4999)
                std::fprintf(stderr, "\r%d runs: %d", runs, r + 1);
        }
        std::fprintf(stderr, "\r\033[K");
    }
    TFigures figures;
    figures.FileMiB = FileMiB(path);
    std::vector<double> recalls, records;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    for (int i = 0; i < Rounds; ++i) {
        const auto start = Clock::now();
        {
            auto history = OpenOrExit(path);
            if (!history->Recall(Network)) {
                std::fprintf(stderr, "history-bench: the recall failed\n");
                std::exit(1);
            }
        }
        const auto recalled = Clock::now();
        OrExit(OpenOrExit(path)->Record(MakeRun(runs + i, hosts)));
        recalls.push_back(ms(recalled - start));
        records.push_back(ms(Clock::now() - recalled));
    }
    figures.RecallMs = Median(recalls);
    figures.RecordMs = Median(records);
    std::filesystem::remove(path);
    return figures;
}

const char* Usage = "usage: history-bench [--hosts N] [RUNS...]\n"
                    "Fills a scratch history (in $TMPDIR, else /tmp) with RUNS five-minute runs "
                    "of a /24\n(default 2000 10000 105120: a year) with N hosts in use (default "
                    "254), then\nprints its size and the median time of one run's open+recall and "
                    "open+record.\n";

} // namespace

int main(int argc, char** argv) {
    int hosts = HistoryHostCount;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const int value = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
        if (!std::strcmp(argv[i], "--hosts") && value >= 1 && value <= HistoryHostCount) {
            hosts = value;
            ++i;
        } else if (std::atoi(argv[i]) >= 1) {
            counts.push_back(std::atoi(argv[i]));
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (counts.empty())
        counts = {2000, 10000, 105120};
    counts.insert(counts.begin(), 1); // the reference: a history of one run

    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/history-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("history-bench: mkdtemp");
        return 1;
    }
    std::printf("hosts in use per run: %d of %d, medians of %d runs\n", hosts, HistoryHostCount,
                Rounds);
    std::printf("%8s %9s %14s %14s %12s\n", "runs", "file MiB", "open+recall ms", "open+record ms",
                "run +ms");
    double reference = 0;
    for (const int runs : counts) {
        const TFigures figures = Measure(folder, runs, hosts);
        const double run = figures.RecallMs + figures.RecordMs;
        if (runs == 1)
            reference = run;
        std::printf("%8d %9.2f %14.1f %14.1f %12.1f\n", runs, figures.FileMiB, figures.RecallMs,
                    figures.RecordMs, run - reference);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
