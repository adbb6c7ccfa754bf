// On the desktop the seat is kept in a file of the user's state folder, one for each side of
// a room, held by the program that plays it: a second program started beside it keeps and
// resumes nothing there (it asks for its game as if nothing were kept).

#include "online/client/kept_seat.h"
#include "online_screens/online_seat_keeper.h"
#include "platform/system/state_file.h"

#include <string>
#include <utility>

namespace tessarin::app {

namespace {

class FileSeatKeeper final : public online::SeatKeeper {
public:
    FileSeatKeeper(std::string server, const std::string& name)
        : server_(std::move(server)), file_(platform::state_folder(), name) {}

    bool held() const { return file_.held(); }
    std::optional<online::KeptSeat> kept() const {
        auto seat = online::read_kept_seat(file_.read());
        if (seat && seat->server != server_) {
            seat.reset();
        }
        return seat;
    }

    void keep(const online::KeptSeat& seat) override {
        online::KeptSeat kept = seat;
        kept.server = server_;
        file_.write(online::kept_seat_text(kept));
    }
    void forget() override { file_.write(""); }
    // No other program can have it while this one holds the file.
    void let_go() override { file_.write(""); }

private:
    std::string server_;
    platform::HeldStateFile file_;
};

} // namespace

KeptPlace keep_seat_for(const OnlineRequest& request, const std::optional<online::Join>& join) {
    const bool joins = request.kind == OnlineRequest::Kind::join;
    auto keeper = std::make_unique<FileSeatKeeper>(request.server, joins ? "online-seat-joined"
                                                                         : "online-seat-invited");
    KeptPlace place;
    if (!keeper->held()) {
        return place; // another program plays this side: nothing kept for this one
    }
    if (auto seat = keeper->kept(); seat && seat->player == (joins ? 2 : 1)) {
        const bool same_room =
            !joins || (join && ((!join->token.empty() && join->token == seat->room) ||
                                (!join->code.empty() && join->code == seat->code)));
        if (same_room) {
            place.keeping.resume = std::move(seat);
        }
    }
    place.keeping.keeper = keeper.get();
    place.keeper = std::move(keeper);
    return place;
}

} // namespace tessarin::app
