#include "server/store/room_host.h"

#include "online/protocol/game_text.h"

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

namespace tessarin::server::store {

struct RoomHost::State : std::enable_shared_from_this<State> {
    std::string room_id;
    std::string instance;
    HostClocks clocks;
    Deliver deliver;
    rules::RandomSource& deals;
    RoomLog log;
    RoomAsks asks;
    Room room;
    RoomAuthority authority{room};
    LeaseClock lease;
    bool was_holding = false;
    bool writing = false;
    // This instance's requests not yet carried out, and answers that came before the events
    // they name.
    std::map<std::int64_t, std::pair<RoomAsk, Done>> own;
    std::map<std::int64_t, RoomAnswer> parked;
    std::deque<RoomAsk> to_forward; // forwarding failed: again on the next tick
    // Requests read from the asks stream and not yet answered: their entries' IDs.
    std::map<std::pair<std::string, std::int64_t>, std::string> from_stream;
    // Requests from the stream decided lately, oldest first: a read of the stream that was
    // answered after the request's deletion brings it back, and it is not decided again (a
    // join decided twice would be refused the second time).
    std::deque<std::pair<std::string, std::int64_t>> decided;
    static constexpr std::size_t kDecided = 1024;
    // The events applied lately, oldest first: a log that lost its newest events is written
    // again from here.
    std::deque<RoomEvent> recent;
    static constexpr std::size_t kRecent = 1024;

    State(RedisClient& redis, std::string room_name, std::string self, rules::RandomSource& random,
          HostClocks c, Deliver d, const RoomLogOptions& options)
        : room_id(std::move(room_name)), instance(std::move(self)), clocks(std::move(c)),
          deliver(std::move(d)), deals(random), log(redis, room_id, instance, options),
          asks(redis, room_id, options.prefix, options.keep), room(random) {}

    bool holds() const { return lease.holds(clocks.steady()); }

    template <typename F>
    auto guarded(F f) {
        return [weak = weak_from_this(), f = std::move(f)](auto result) {
            if (const auto self = weak.lock()) {
                f(*self, std::move(result));
            }
        };
    }

    void apply_events(const std::vector<RoomEvent>& events) {
        Outbox out;
        bool gap = false;
        for (const RoomEvent& e : events) {
            const Applied applied = room.apply(e, out);
            gap = gap || applied == Applied::gap;
            if (applied == Applied::applied) {
                remember(e);
            }
        }
        if (!out.empty()) {
            deliver(out);
        }
        if (gap) {
            catch_up([](bool) {});
        }
        release_parked();
    }

    void remember(const RoomEvent& e) {
        recent.push_back(e);
        if (recent.size() > kRecent) {
            recent.pop_front();
        }
    }

    void release_parked() {
        for (auto it = parked.begin(); it != parked.end();) {
            if (it->second.events <= room.events()) {
                const RoomAnswer answer = std::move(it->second);
                it = parked.erase(it);
                finish_own(answer);
            } else {
                ++it;
            }
        }
    }

    // The log read to its end, then the waiting requests decided on the room as it is then.
    void catch_up_and_pump() {
        catch_up([weak = weak_from_this()](bool) {
            if (const auto self = weak.lock()) {
                self->pump();
            }
        });
    }

    void catch_up(std::function<void(bool)> done) {
        log.read(room.events(), guarded([done = std::move(done)](State& s, LogRead read) {
                     if (read.ok()) {
                         s.apply_events(read.events);
                     }
                     done(read.ok());
                 }));
    }

    // The answer to a request of this instance. A refusal's full state is the holder's room
    // when it decided; this copy may have applied events since, which its player was sent, so
    // the player gets the full state of this copy instead (never one older than what it has).
    void finish_own(const RoomAnswer& answer) {
        const auto it = own.find(answer.request);
        if (it == own.end()) {
            return;
        }
        const Done done = std::move(it->second.second);
        own.erase(it);
        RoomAnswer here = answer;
        for (online::Message& m : here.messages) {
            if (std::holds_alternative<online::FullState>(m)) {
                m = online::full_state(room.state(), room.number());
            }
        }
        done(here);
    }

    // A decided request: answered to whoever asked, its entry in the asks stream deleted.
    void finish(const Decision& d) {
        const RoomAnswer answer = answer_of(room_id, d, room.events());
        const auto entry = from_stream.find({d.request.from, d.request.id});
        if (entry != from_stream.end()) {
            asks.remove(entry->second, [](RedisResult) {});
            from_stream.erase(entry);
            decided.emplace_back(d.request.from, d.request.id);
            if (decided.size() > kDecided) {
                decided.pop_front();
            }
        }
        if (d.request.from == instance) {
            finish_own(answer);
        } else {
            asks.answer(d.request.from, answer, [](RedisResult) {});
        }
    }

    // Carries out the waiting requests, one change written at a time.
    void pump() {
        while (!writing && holds()) {
            std::optional<Decision> d = authority.next();
            if (!d) {
                return;
            }
            if (d->events.empty()) {
                finish(*d);
                continue;
            }
            write(std::move(*d));
        }
    }

    // Every change of a room is one event.
    void write(Decision d) {
        writing = true;
        const RoomEvent event = d.events.front();
        log.append(event, guarded([d = std::move(d)](State& s, AppendResult a) {
                       s.writing = false;
                       switch (a.status) {
                       case AppendStatus::written: {
                           Outbox out;
                           s.authority.written(out);
                           for (const RoomEvent& e : d.events) {
                               s.remember(e);
                           }
                           if (!out.empty()) {
                               s.deliver(out);
                           }
                           s.finish(d);
                           s.release_parked();
                           s.pump();
                           return;
                       }
                       case AppendStatus::gap:
                           if (a.last < s.room.events()) {
                               s.authority.not_written();
                               s.write_again(a.last);
                               return;
                           }
                           [[fallthrough]];
                       case AppendStatus::taken:
                           s.authority.not_written();
                           s.catch_up_and_pump();
                           return;
                       case AppendStatus::not_holder:
                           s.lease.released();
                           s.lose();
                           return;
                       case AppendStatus::failed:
                           s.authority.not_written(); // decided again on the next tick
                           return;
                       }
                   }));
    }

    // The log ends at `last`, before events this room applied: Redis came back without its
    // newest entries (it had not yet written them to disk). They are written again, oldest
    // first, from the events kept; then the waiting requests go on. Events older than those
    // kept cannot be: the room then waits (its next tick tries again).
    void write_again(std::int64_t last) {
        const auto it = std::find_if(recent.begin(), recent.end(),
                                     [last](const RoomEvent& e) { return e.number == last + 1; });
        if (it == recent.end()) {
            return;
        }
        writing = true;
        log.append(*it, guarded([](State& s, AppendResult a) {
            s.writing = false;
            switch (a.status) {
            case AppendStatus::written:
            case AppendStatus::gap:
                if (a.last < s.room.events()) {
                    s.write_again(a.last);
                    return;
                }
                s.pump();
                return;
            case AppendStatus::taken:
                s.catch_up_and_pump();
                return;
            case AppendStatus::not_holder:
                s.lease.released();
                s.lose();
                return;
            case AppendStatus::failed:
                return; // again at the next decision
            }
        }));
    }

    void forward(const RoomAsk& ask) {
        if (from_stream.contains({ask.from, ask.request})) {
            return; // in the stream already, for the next holder
        }
        asks.add(ask, guarded([ask](State& s, RedisResult r) {
                     if (!r.ok()) {
                         s.to_forward.push_back(ask);
                     }
                 }));
    }

    // The lease is no longer this instance's: its own requests go to the next holder; those
    // read from the stream stay there for it.
    void lose() {
        was_holding = false;
        for (const RoomRequest& r : authority.give_up()) {
            if (r.from == instance) {
                const auto it = own.find(r.id);
                if (it != own.end()) {
                    forward(it->second.first);
                }
            }
        }
        from_stream.clear();
    }

    void request(RoomAsk ask, Done done) {
        own[ask.request] = {ask, std::move(done)};
        if (!holds()) {
            forward(ask);
            return;
        }
        const std::optional<RoomRequest> r = request_of(ask, clocks.wall());
        if (!r) {
            finish_own(RoomAnswer{room_id, ask.request, room.events(), {}});
            return;
        }
        authority.ask(*r);
        pump();
    }

    // The first answer to a request is the one: a later one (the request decided again by a
    // holder that read it twice) is not let overtake it while it waits for its events.
    void on_answer(const RoomAnswer& answer) {
        if (!own.contains(answer.request) || parked.contains(answer.request)) {
            return;
        }
        if (answer.events <= room.events()) {
            finish_own(answer);
        } else {
            parked[answer.request] = answer;
            catch_up([](bool) {});
        }
    }

    void tick() {
        std::deque<RoomAsk> again = std::exchange(to_forward, {});
        for (const RoomAsk& ask : again) {
            forward(ask);
        }
        switch (lease.tick(clocks.steady())) {
        case LeaseClock::Ask::none:
            return;
        case LeaseClock::Ask::take:
            log.take_lease(guarded([](State& s, LeaseResult r) { s.leased(r); }));
            return;
        case LeaseClock::Ask::renew:
            log.renew_lease(guarded([](State& s, LeaseResult r) { s.leased(r); }));
            return;
        }
    }

    void leased(const LeaseResult& r) {
        if (r.ok()) {
            lease.answered(r.held);
        } else {
            lease.failed();
        }
        if (holds() && !was_holding) {
            // A takeover: the log read to its end first, then the requests left for the holder.
            was_holding = true;
            catch_up([weak = weak_from_this()](bool) {
                if (const auto self = weak.lock()) {
                    self->poll_asks();
                    self->pump();
                }
            });
        } else if (!holds() && was_holding) {
            lose();
        } else if (holds()) {
            poll_asks();
            pump();
        }
    }

    void poll_asks() {
        if (!holds()) {
            return;
        }
        asks.read(guarded([](State& s, AsksRead read) {
            if (!read.ok() || !s.holds()) {
                return;
            }
            for (const RoomAsk& ask : read.asks) {
                if (s.from_stream.contains({ask.from, ask.request})) {
                    continue; // being carried out
                }
                if (std::find(s.decided.begin(), s.decided.end(),
                              std::pair{ask.from, ask.request}) != s.decided.end()) {
                    s.asks.remove(ask.id, [](RedisResult) {});
                    continue;
                }
                const std::optional<RoomRequest> r = request_of(ask, s.clocks.wall());
                if (!r) {
                    s.asks.remove(ask.id, [](RedisResult) {});
                    continue;
                }
                s.from_stream[{ask.from, ask.request}] = ask.id;
                s.authority.ask(*r);
            }
            s.pump();
        }));
    }

    void open(std::function<void(bool)> done) {
        if (lease.tick(clocks.steady()) != LeaseClock::Ask::take) {
            done(false);
            return;
        }
        log.take_lease(guarded([done = std::move(done)](State& s, LeaseResult r) {
            s.lease.answered(r.ok() && r.held);
            if (!s.holds() || s.room.events() != 0) {
                done(false);
                return;
            }
            s.was_holding = true;
            const RoomEvent open = Room::opening(s.deals);
            s.log.append(open, s.guarded([done, open](State& st, AppendResult a) {
                if (a.status != AppendStatus::written) {
                    done(false);
                    return;
                }
                st.apply_events({open});
                done(true);
            }));
        }));
    }
};

RoomHost::RoomHost(RedisClient& redis, std::string room, std::string instance,
                   rules::RandomSource& deals, HostClocks clocks, Deliver deliver,
                   RoomLogOptions options)
    : state_(std::make_shared<State>(redis, std::move(room), std::move(instance), deals,
                                     std::move(clocks), std::move(deliver), options)) {}

RoomHost::~RoomHost() = default;

const Room& RoomHost::room() const {
    return state_->room;
}
bool RoomHost::holds() const {
    return state_->holds();
}
void RoomHost::open(std::function<void(bool)> done) {
    state_->open(std::move(done));
}
void RoomHost::catch_up(std::function<void(bool)> done) {
    state_->catch_up(std::move(done));
}
void RoomHost::on_events(const std::vector<RoomEvent>& events) {
    state_->apply_events(events);
}
void RoomHost::request(RoomAsk ask, Done done) {
    state_->request(std::move(ask), std::move(done));
}
void RoomHost::on_answer(const RoomAnswer& answer) {
    state_->on_answer(answer);
}
void RoomHost::tick() {
    state_->tick();
}
void RoomHost::poll_asks() {
    state_->poll_asks();
}
void RoomHost::expire() {
    State& s = *state_;
    if (!s.holds()) {
        return;
    }
    RoomRequest r;
    r.kind = RoomRequest::Kind::expire;
    r.at = s.clocks.wall();
    r.from = s.instance; // nobody waits for its answer
    s.authority.ask(std::move(r));
    s.pump();
}

void RoomHost::check_seats() {
    State& s = *state_;
    if (!s.holds() || s.room.phase() == online::RoomPhase::closed) {
        return;
    }
    std::array<std::int64_t, 2> lines{};
    for (int player = 1; player <= 2; ++player) {
        if (s.room.seated(player) && s.room.connected(player)) {
            lines[player == 2 ? 1 : 0] = s.room.line(player);
        }
    }
    if (lines == std::array<std::int64_t, 2>{}) {
        return;
    }
    s.log.seat_holders([weak = s.weak_from_this(), lines](std::array<std::string, 2> holders,
                                                          const std::string& error) {
        const auto self = weak.lock();
        if (!self || !error.empty() || !self->holds()) {
            return;
        }
        for (int player = 1; player <= 2; ++player) {
            const std::size_t i = player == 2 ? 1 : 0;
            if (lines[i] == 0 || !holders[i].empty()) {
                continue;
            }
            RoomRequest r;
            r.kind = RoomRequest::Kind::lost;
            r.player = player;
            r.line = lines[i];
            r.at = self->clocks.wall();
            r.from = self->instance; // nobody waits for its answer
            self->authority.ask(std::move(r));
        }
        self->pump();
    });
}

} // namespace tessarin::server::store
