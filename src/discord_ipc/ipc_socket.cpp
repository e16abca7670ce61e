/*
 * Closes the held descriptor and marks it -1, so repeated calls do nothing.
 */
#include "src/discord_ipc/ipc_socket.hpp"

#include <unistd.h>

namespace tolvo::discord_ipc {

void IpcSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tolvo::discord_ipc
