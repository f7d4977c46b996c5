#pragma once

namespace vantrell {

// Ends every wait on a PostgreSQL connection's socket (PQsocket) at once, from any thread: the
// statement waiting on it fails as if the server had gone. The descriptor stays open for
// PQfinish.
void endSocketWaits(int socket);

}  // namespace vantrell
