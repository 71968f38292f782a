#include "main_window/LocalAddressLookup.h"

#include "platform/system/MsgWindow.h"
#include "platform/system/Thread.h"
#include "scan/ScanMessages.h"

namespace {

class TLocalAddressThread : public TThread {
public:
    TLocalAddressThread(TLocalAddressQuery query, HWND wnd) : FQuery(std::move(query)), FWnd(wnd) {}

protected:
    void Execute() override { Post<WM_LOCAL_ADDRESS>(FWnd, FQuery()); }

private:
    TLocalAddressQuery FQuery;
    HWND FWnd;
};

} // namespace

bool StartLocalAddressLookup(TLocalAddressQuery query, HWND wnd) {
    return StartFreeOnTerminate(new TLocalAddressThread(std::move(query), wnd));
}
