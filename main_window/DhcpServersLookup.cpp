#include "main_window/DhcpServersLookup.h"

#include "platform/system/MsgWindow.h"
#include "platform/system/Thread.h"
#include "scan/DhcpServerReport.h"
#include "scan/ScanMessages.h"

namespace {

class TDhcpServersThread : public TThread {
public:
    TDhcpServersThread(TDhcpServersQuery query, std::string interface, unsigned search,
                       std::shared_ptr<const std::atomic<bool>> stop, HWND wnd)
        : FQuery(std::move(query)), FInterface(std::move(interface)), FSearch(search),
          FStop(std::move(stop)), FWnd(wnd) {}

protected:
    void Execute() override {
        auto offers = FQuery(FInterface, *FStop);
        Post<WM_DHCP_SERVERS>(FWnd, TDhcpServersAnswer{FSearch, FInterface, std::move(offers)});
    }

private:
    TDhcpServersQuery FQuery;
    std::string FInterface;
    unsigned FSearch;
    std::shared_ptr<const std::atomic<bool>> FStop;
    HWND FWnd;
};

} // namespace

TDhcpServersQuery SystemDhcpServersQuery() {
    return [](const std::string& interface, const std::atomic<bool>& stop) {
        return AskDhcpServersOn(interface, &stop);
    };
}

bool StartDhcpServersLookup(TDhcpServersQuery query, std::string interface, unsigned search,
                            std::shared_ptr<const std::atomic<bool>> stop, HWND wnd) {
    return StartFreeOnTerminate(new TDhcpServersThread(std::move(query), std::move(interface),
                                                       search, std::move(stop), wnd));
}
