// The process's one backend.
#include "platform/user/backend.h"

namespace qel {
namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> b;
    return b;
}
}  // namespace

Backend* CurrentBackend() { return Slot().get(); }
void SetCurrentBackend(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

}  // namespace qel
