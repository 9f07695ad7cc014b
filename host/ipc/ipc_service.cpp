/*
 * Adapts the window environment and the DOS drives to what the print server asks for. Work the
 * server posts goes through the core's queue, where applications are registered and each print
 * request becomes a message from the connection's id. The drive lookups skip that queue and run on
 * the server's own thread.
 */
#include "host/ipc/ipc_service.h"

#include "host/dos/dos_host.h"
#include "host/ipc/ipc_protocol.h"
#include "host/xol/env_core.h"

static_assert(ipc_max_file_bytes == dos_max_file_bytes, "the socket refuses what DOS cannot read");

void ipc_env_xol::post(std::function<void()> work) {
  core_.post([w = std::move(work)](env_core&) { w(); });
}

int16_t ipc_env_xol::register_app(std::function<void(const int16_t* words)> receiver) {
  return core_.register_app("desktrio-print",
                            [r = std::move(receiver)](const env_message& m) { r(m.data()); });
}

void ipc_env_xol::unregister_app(int16_t id) { core_.unregister_app(id); }

bool ipc_env_xol::post_print(int16_t from, const std::string& dos_name, uint16_t copies,
                             int16_t delete_after) {
  env_message m{};
  m[0] = msg_print_file;
  // A count above 32767 turns negative in the signed word but keeps its bits: 65535 becomes -1.
  m[6] = static_cast<int16_t>(copies);
  m[7] = delete_after;
  return core_.post_message(from, m, dos_name);
}

namespace {

ipc_server_options service_options(dos_host& dos, std::function<bool()> was_queued,
                                   std::string dir) {
  ipc_server_options o;
  o.dir = std::move(dir);
  // The drive table is set before the server starts and never changes afterwards, and these
  // two only read it, so the server's thread may ask them.
  o.to_dos = [&dos](const std::string& linux_path) { return dos.linux_to_dos(linux_path); };
  o.dos_file_bytes = [&dos](const std::string& dos_path) { return dos.file_bytes(dos_path); };
  o.was_queued = std::move(was_queued);
  return o;
}

}  // namespace

// server_ keeps a reference to env_, so env_ must be built first.
ipc_service::ipc_service(env_core& core, dos_host& dos, std::function<bool()> was_queued,
                         std::string dir)
    : env_(core), server_(env_, service_options(dos, std::move(was_queued), std::move(dir))) {}
