#pragma once

namespace sorvel {

// Sets the system's OpenSSL up for the rest of the process, before its first use (the content
// digest, libcurl's set-up, the realtime channel's Qt TLS), whichever comes first: by default
// OpenSSL frees its state from an exit handler, while workers, which a quit does not wait for, may
// still be in a digest or an exchange (the process then crashes as it ends), and a worker that
// ends after that handler leaves its error state behind for good. Set up here, the state lives
// until the process ends. Once per process, from any thread; nothing happens when
// the library cannot be opened (its users then report that themselves).
void setUpOpenSslForTheProcess();

} // namespace sorvel
