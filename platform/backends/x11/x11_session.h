// The desktop's session manager (XSMP): the end of a session asks the
// program first, as SIGTERM does. Only the X11 backend includes this.
#pragma once

#include <memory>
#include <vector>

namespace qel::x11 {

class SessionClient {
public:
    enum class Ask {
        EndSession,  // the manager lets us interact: the program is to be asked
        Die,         // the session ends now, asked or not
        Lost,        // the connection to the manager is gone
    };
    // The client of the manager that SESSION_MANAGER names; nullptr when there
    // is none or it cannot be reached.
    static std::unique_ptr<SessionClient> Connect();
    virtual ~SessionClient() = default;
    virtual int Fd() const = 0;
    // Reads what the manager sent (call when Fd is readable).
    virtual std::vector<Ask> Process() = 0;
    // True between an EndSession ask and its answer.
    virtual bool Awaiting() const = 0;
    // The program's answer: ended (true) or refused (false), which cancels the shutdown.
    virtual void Answer(bool ended) = 0;
};

}  // namespace qel::x11
