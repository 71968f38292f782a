// The unprivileged probe's state machine, run from recorded rtnetlink messages.
#include "platform/net/NeighbourArpService.h"
#include "NeighbourReplay.h"
#include "tests/platform/net/Ip.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr unsigned LinkIndex = 7;

const std::uint32_t Target = Ip("10.77.0.5");
const TMacAddress Mac{0x02, 0x4c, 0x56, 0x00, 0x00, 0x05};

TNetInterfaces Machine() {
    TNetInterface link;
    link.Name = "eth0";
    link.Index = LinkIndex;
    link.Address = Ip("10.77.0.250");
    link.Mask = Ip("255.255.255.0");
    link.Mac = TMacAddress{0x02, 0, 0, 0, 0, 0xfa};
    link.Up = true;
    return TNetInterfaces({link});
}

// confirmedTicks: the entry's last confirmation, in clock ticks (100 a second) before now.
replay::TBytes Notice(std::uint16_t state, std::uint32_t address = Target,
                      unsigned short type = RTM_NEWNEIGH, std::uint32_t seq = 0,
                      int ifindex = LinkIndex, std::uint32_t confirmedTicks = 0) {
    return replay::Neighbour({.Type = type,
                              .Seq = seq,
                              .IfIndex = ifindex,
                              .State = state,
                              .Address = address,
                              .ConfirmedTicks = confirmedTicks});
}

// The datagram's fate: whether the address answers it with an ICMP error.
class TFakeDatagram : public INeighbourDatagram {
public:
    explicit TFakeDatagram(bool replies) : FReplies(replies) {}
    bool WaitForReply(std::chrono::steady_clock::time_point until) override {
        if (!FReplies)
            std::this_thread::sleep_until(until);
        return FReplies;
    }

private:
    bool FReplies;
};

// The kernel's part: what happens on the wire after each datagram, scripted per test. Times
// are a tenth of the kernel's defaults, so a silent address ends in about 0.4 s.
class NeighbourReplay : public testing::Test {
protected:
    void SetUp() override {
        auto socket = std::make_unique<replay::TSocket>();
        Socket = socket.get();
        Socket->OnQuery = [this](const replay::TQuery& query) {
            if (OnQuery)
                OnQuery(query);
        };
        TNeighbourSystem system;
        system.Trigger = [this](const TNetInterface& link, std::uint32_t address) {
            EXPECT_EQ(link.Index, LinkIndex);
            const int count = [&] {
                std::lock_guard guard(TriggerLock);
                return ++Triggers[address];
            }();
            if (OnTrigger)
                OnTrigger(address, count);
            return std::make_unique<TFakeDatagram>(HostReplies);
        };
        system.Times = [this](const TNetInterface&) { return Times; };
        auto open = TNeighbourArpService::Open(Machine(), std::move(socket), system);
        ASSERT_TRUE(open) << open.Reason();
        Service = std::move(*open);
    }

    TProbeResult Probe(std::uint32_t address = Target) { return Service->Probe(address, {}); }

    // Probes trigger from threads of their own, and the socket's thread reads the count.
    int TriggerCount(std::uint32_t address = Target) {
        std::lock_guard guard(TriggerLock);
        return Triggers[address];
    }

    // The datagram comes in after the delay, as a kernel timer would send it.
    void Later(std::chrono::milliseconds delay, replay::TBytes datagram) {
        std::lock_guard guard(LaterLock);
        Pending.emplace_back([this, delay, datagram = std::move(datagram)] {
            std::this_thread::sleep_for(delay);
            Socket->Push(datagram);
        });
    }

    TNeighbourTimes Times{
        .Resolve = 300ms, .Reconfirm = 600ms, .Margin = 100ms, .Requery = 50ms, .ReplyWait = 60ms};
    std::atomic<bool> HostReplies{false};
    replay::TSocket* Socket = nullptr;
    std::unique_ptr<TNeighbourArpService> Service;
    std::mutex TriggerLock;
    std::map<std::uint32_t, int> Triggers; // under TriggerLock
    std::function<void(std::uint32_t, int)> OnTrigger;
    std::function<void(const replay::TQuery&)> OnQuery;
    std::mutex LaterLock;
    std::vector<std::jthread> Pending; // ends before the socket goes
};

// Without a carrier the kernel's solicitations are dropped unsent: the address is unknown, and
// no datagram goes.
TEST_F(NeighbourReplay, ALinkWithoutCarrierFailsTheProbeWithoutADatagram) {
    Service->ReadLinksWith([](unsigned ifindex) -> TResult<TLinkReport> {
        return TLinkReport{.IfIndex = ifindex, .Name = "eth0", .Flags = IFF_UP};
    });
    const TProbeResult result = Probe();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(result.Error, "eth0 has no carrier");
    EXPECT_EQ(TriggerCount(), 0);
}

TEST_F(NeighbourReplay, IncompleteThenReachableIsAnAnswerWithTheEntrysMac) {
    OnTrigger = [this](std::uint32_t, int) {
        Socket->Push(Notice(NUD_INCOMPLETE));
        Socket->Push(Notice(NUD_REACHABLE));
    };
    const TProbeResult result = Probe();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac);
    EXPECT_FALSE(result.CacheAge);
}

TEST_F(NeighbourReplay, FailedAfterTheKernelsSolicitationsIsNotAnswered) {
    OnTrigger = [this](std::uint32_t, int) {
        Socket->Push(Notice(NUD_INCOMPLETE));
        Later(Times.Resolve, Notice(NUD_FAILED));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(TriggerCount(), 1);
}

// A cache flush running alongside turns the entry FAILED at once and deletes it; the probe
// starts the resolution again and still gets the host's answer.
TEST_F(NeighbourReplay, FlushDuringResolutionTriggersAgain) {
    OnTrigger = [this](std::uint32_t, int count) {
        Socket->Push(Notice(NUD_INCOMPLETE));
        if (count == 1) {
            Socket->Push(
                replay::Concat(Notice(NUD_FAILED), Notice(NUD_FAILED, Target, RTM_DELNEIGH)));
        } else {
            Socket->Push(Notice(NUD_REACHABLE));
        }
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(TriggerCount(), 2);
}

// Two flushes at once report one entry's deletion twice, and the second notice arrives after the
// datagram sent again: it is about the old entry and spends no trigger.
TEST_F(NeighbourReplay, DeletionsOfTheOldEntryDoNotTriggerAgain) {
    OnTrigger = [this](std::uint32_t, int count) {
        Socket->Push(Notice(NUD_INCOMPLETE));
        if (count == 1) {
            const auto deleted = Notice(NUD_FAILED, Target, RTM_DELNEIGH);
            Socket->Push(replay::Concat(deleted, replay::Concat(deleted, deleted)));
        } else {
            Socket->Push(Notice(NUD_REACHABLE));
        }
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(TriggerCount(), 2);
}

// ip neigh flush deletes in rounds until nothing is left, so an entry made again at once is
// deleted by its next round: the datagram goes again only once the flush has had its time.
TEST_F(NeighbourReplay, AFlushInRoundsIsWaitedOutBeforeTheDatagramGoesAgain) {
    const auto flushEnds = std::chrono::steady_clock::now() + 80ms;
    OnTrigger = [this, flushEnds](std::uint32_t, int) {
        Socket->Push(Notice(NUD_INCOMPLETE));
        Socket->Push(std::chrono::steady_clock::now() < flushEnds
                         ? Notice(NUD_FAILED, Target, RTM_DELNEIGH)
                         : Notice(NUD_REACHABLE));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(TriggerCount(), 2);
}

TEST_F(NeighbourReplay, EntryGoneBeforeTheQueryTriggersAgain) {
    OnQuery = [this](const replay::TQuery& query) {
        if (TriggerCount() == 1)
            Socket->Push(replay::Error(ENOENT, query.Seq));
        else
            Socket->Push(Notice(NUD_REACHABLE, Target, RTM_NEWNEIGH, query.Seq));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(TriggerCount(), 2);
}

// Notices dropped in the socket (ENOBUFS): the entry is asked for at once, not at the next
// periodic query, which here would come after the probe's end.
TEST_F(NeighbourReplay, LostNoticesAreMadeUpByAQuery) {
    Times.Requery = 10s;
    OnTrigger = [this](std::uint32_t, int) {
        Socket->Push(Notice(NUD_INCOMPLETE));
        Socket->PushError(ENOBUFS); // the REACHABLE notice was among the dropped
    };
    OnQuery = [this](const replay::TQuery& query) {
        if (Socket->Queries().size() == 2)
            Socket->Push(Notice(NUD_REACHABLE, Target, RTM_NEWNEIGH, query.Seq));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(Socket->Queries().size(), 2u);
}

// Without any notice the periodic query finds the answer.
TEST_F(NeighbourReplay, PeriodicQueryFindsAnAnswerWhoseNoticeNeverCame) {
    OnQuery = [this](const replay::TQuery& query) {
        EXPECT_EQ(query.IfIndex, LinkIndex);
        EXPECT_EQ(query.Address, Target);
        if (Socket->Queries().size() == 3)
            Socket->Push(Notice(NUD_REACHABLE, Target, RTM_NEWNEIGH, query.Seq));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
}

// An old entry being confirmed again takes the kernel longer than a fresh resolution.
TEST_F(NeighbourReplay, StaleEntryWaitsForItsReconfirmation) {
    OnTrigger = [this](std::uint32_t, int) {
        Socket->Push(Notice(NUD_DELAY));
        Later(Times.Resolve + Times.Margin + 100ms, Notice(NUD_REACHABLE));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::Answered);
}

// The host went away a while ago, but its entry is still REACHABLE and the cache could not be
// flushed: the answer counts, but as one from the cache, with the age of its confirmation.
TEST_F(NeighbourReplay, EntryConfirmedBeforeTheProbeWithoutAReplyIsACacheAnswerWithItsAge) {
    OnQuery = [this](const replay::TQuery& query) {
        Socket->Push(Notice(NUD_REACHABLE, Target, RTM_NEWNEIGH, query.Seq, LinkIndex, 1200));
    };
    const TProbeResult result = Probe();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac);
    ASSERT_TRUE(result.CacheAge);
    EXPECT_GE(*result.CacheAge, 12000ms);
    EXPECT_LT(*result.CacheAge, 13000ms);
}

TEST_F(NeighbourReplay, EntryConfirmedBeforeTheProbeWhoseHostRepliesIsAPresentAnswer) {
    HostReplies = true;
    OnQuery = [this](const replay::TQuery& query) {
        Socket->Push(Notice(NUD_REACHABLE, Target, RTM_NEWNEIGH, query.Seq, LinkIndex, 1200));
    };
    const TProbeResult result = Probe();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_FALSE(result.CacheAge);
}

// The kernel would confirm a STALE entry only after delay_first_probe_time; the host's reply
// to the datagram is enough, and no REACHABLE ever comes here.
TEST_F(NeighbourReplay, StaleEntryWhoseHostRepliesIsAnAnswerWithoutTheKernelsConfirmation) {
    HostReplies = true;
    Times.Reconfirm = 10s;
    OnTrigger = [this](std::uint32_t, int) {
        Socket->Push(Notice(NUD_DELAY, Target, RTM_NEWNEIGH, 0, LinkIndex, 3000));
    };
    const TProbeResult result = Probe();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac);
    EXPECT_FALSE(result.CacheAge);
}

TEST_F(NeighbourReplay, OtherEntriesSayNothingAboutTheTarget) {
    OnTrigger = [this](std::uint32_t, int) {
        Socket->Push(Notice(NUD_REACHABLE, Ip("10.77.0.6")));
        Socket->Push(Notice(NUD_REACHABLE, Target, RTM_NEWNEIGH, 0, LinkIndex + 1));
    };
    EXPECT_EQ(Probe().Outcome, TProbeOutcome::NotAnswered);
}

TEST_F(NeighbourReplay, QueryRefusedIsAFailureWithItsReason) {
    OnQuery = [this](const replay::TQuery& query) {
        Socket->Push(replay::Error(EPERM, query.Seq));
    };
    const TProbeResult result = Probe();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_NE(result.Error.find("neighbour query"), std::string::npos) << result.Error;
}

TEST_F(NeighbourReplay, DeadSocketFailsWaitingAndLaterProbesWithItsReason) {
    OnTrigger = [this](std::uint32_t, int) { Socket->PushError(EBADF); };
    for (int i = 0; i < 2; ++i) {
        const TProbeResult result = Probe();
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
        EXPECT_NE(result.Error.find("rtnetlink receive"), std::string::npos) << result.Error;
    }
}

// Every probe of a run reads the one socket; each gets its own entry's outcome.
TEST_F(NeighbourReplay, ConcurrentProbesShareTheSocketAndEachGetsItsOwnOutcome) {
    OnTrigger = [this](std::uint32_t address, int) {
        Socket->Push(Notice(NUD_INCOMPLETE, address));
        if (ntohl(address) % 2 == 0)
            Socket->Push(Notice(NUD_REACHABLE, address));
        else
            Later(Times.Resolve, Notice(NUD_FAILED, address));
    };
    std::vector<TProbeOutcome> outcomes(254);
    {
        std::vector<std::jthread> workers;
        for (int host = 1; host <= 254; ++host)
            if (host != 250)
                workers.emplace_back([&, host] {
                    outcomes[host - 1] =
                        Probe(Ip(("10.77.0." + std::to_string(host)).c_str())).Outcome;
                });
    }
    for (int host = 1; host <= 254; ++host) {
        if (host != 250) {
            EXPECT_EQ(outcomes[host - 1],
                      host % 2 == 0 ? TProbeOutcome::Answered : TProbeOutcome::NotAnswered)
                << host;
        }
    }
}

} // namespace
