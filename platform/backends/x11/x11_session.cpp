// The session manager's client, through libSM. A checkpoint (a save without
// shutdown) has nothing to save: the program keeps no session state. A
// shutdown asks for interaction, and the program's answer to
// WM_QUERYENDSESSION becomes the answer to the manager.
#include "platform/backends/x11/x11_session.h"

#ifdef QEL_X11_XSMP

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qel::x11 {
namespace {

class SmClient final : public SessionClient {
public:
    ~SmClient() override {
        if (conn_) {
            if (awaiting_) Answer(true);  // ending: the program has gone without refusing
            SmcCloseConnection(conn_, 0, nullptr);
        }
    }

    bool Open() {
        SmcCallbacks cb{};
        cb.save_yourself.callback = &SmClient::OnSaveYourself;
        cb.save_yourself.client_data = this;
        cb.die.callback = &SmClient::OnDie;
        cb.die.client_data = this;
        cb.save_complete.callback = [](SmcConn, SmPointer) {};
        cb.shutdown_cancelled.callback = &SmClient::OnShutdownCancelled;
        cb.shutdown_cancelled.client_data = this;
        char error[256] = "";
        char* id = nullptr;
        conn_ = SmcOpenConnection(nullptr, this, SmProtoMajor, SmProtoMinor,
                                  SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                                      SmcShutdownCancelledProcMask,
                                  &cb, nullptr, &id, sizeof error, error);
        if (!conn_) return false;
        std::free(id);
        ice_ = SmcGetIceConnection(conn_);
        // The libraries' sockets are no business of the programs we start.
        if (ice_) fcntl(IceConnectionNumber(ice_), F_SETFD, FD_CLOEXEC);
        SetProperties();
        return true;
    }

    int Fd() const override { return ice_ ? IceConnectionNumber(ice_) : -1; }

    std::vector<Ask> Process() override {
        asks_.clear();
        if (!ice_) return asks_;
        if (IceProcessMessages(ice_, nullptr, nullptr) == IceProcessMessagesIOError) {
            SmcCloseConnection(conn_, 0, nullptr);
            conn_ = nullptr;
            ice_ = nullptr;
            awaiting_ = false;
            asks_.push_back(Ask::Lost);
        }
        return asks_;
    }

    bool Awaiting() const override { return awaiting_; }

    void Answer(bool ended) override {
        if (!awaiting_ || !conn_) return;
        awaiting_ = false;
        SmcInteractDone(conn_, ended ? False : True);
        SmcSaveYourselfDone(conn_, True);
        IceFlush(ice_);
    }

private:
    static void OnSaveYourself(SmcConn conn, SmPointer data, int, Bool shutdown, int interactStyle, Bool) {
        auto* self = static_cast<SmClient*>(data);
        if (shutdown && interactStyle != SmInteractStyleNone && !self->awaiting_ &&
            SmcInteractRequest(conn, SmDialogNormal, &SmClient::OnInteract, self))
            return;  // the answer waits for the program
        SmcSaveYourselfDone(conn, True);
    }
    static void OnInteract(SmcConn, SmPointer data) {
        auto* self = static_cast<SmClient*>(data);
        self->awaiting_ = true;
        self->asks_.push_back(Ask::EndSession);
    }
    static void OnDie(SmcConn, SmPointer data) { static_cast<SmClient*>(data)->asks_.push_back(Ask::Die); }
    static void OnShutdownCancelled(SmcConn, SmPointer) {}

    void SetProperties() {
        // Never restarted by the session: the shell is started by the user.
        char exe[PATH_MAX] = "";
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string program = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("qel");
        const passwd* pw = getpwuid(getuid());
        std::string user = pw && pw->pw_name ? pw->pw_name : std::to_string(getuid());
        char never = SmRestartNever;
        SmPropValue programValue{static_cast<int>(program.size()), program.data()};
        SmPropValue userValue{static_cast<int>(user.size()), user.data()};
        SmPropValue hintValue{1, &never};
        char nProgram[] = SmProgram, nUser[] = SmUserID, nHint[] = SmRestartStyleHint,
             nRestart[] = SmRestartCommand, nClone[] = SmCloneCommand;
        char tArray[] = SmARRAY8, tList[] = SmLISTofARRAY8, tCard[] = SmCARD8;
        SmProp props[] = {
            {nProgram, tArray, 1, &programValue}, {nUser, tArray, 1, &userValue},
            {nHint, tCard, 1, &hintValue},        {nRestart, tList, 1, &programValue},
            {nClone, tList, 1, &programValue},
        };
        SmProp* list[] = {&props[0], &props[1], &props[2], &props[3], &props[4]};
        SmcSetProperties(conn_, 5, list);
        IceFlush(ice_);
    }

    SmcConn conn_ = nullptr;
    IceConn ice_ = nullptr;
    bool awaiting_ = false;
    std::vector<Ask> asks_;
};

}  // namespace

// The libraries' own handlers end the process on a broken connection; here
// the manager going away only ends our link to it.
static void OnIceIoError(IceConn) {}
static void OnSmcError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

std::unique_ptr<SessionClient> SessionClient::Connect() {
    const char* manager = std::getenv("SESSION_MANAGER");
    if (!manager || !*manager) return nullptr;
    IceSetIOErrorHandler(OnIceIoError);
    SmcSetErrorHandler(OnSmcError);
    auto client = std::make_unique<SmClient>();
    if (!client->Open()) return nullptr;
    return client;
}

}  // namespace qel::x11

#else

namespace qel::x11 {

// Built without XSMP (QEL_X11_XSMP): SIGTERM alone ends the session.
std::unique_ptr<SessionClient> SessionClient::Connect() { return nullptr; }

}  // namespace qel::x11

#endif
