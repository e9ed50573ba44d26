// Uses OpenSSL as the last thing the process does: a worker made before the program's first use
// of OpenSSL (libcurl's set-up or a file's digest, named by the argument) ends only as the process
// ends, after the exit handlers registered since it was made (a pool's thread whose job outlasted
// the quit's wait), and computes a digest on its way out. Prints "digest at exit: ok" when OpenSSL
// still worked for it. Its own program: the test programs have OpenSSL set up from their start
// (their loopback servers' TLS).
#include "SorvelData/Rest/CurlLibrary.h"
#include "SorvelStorage/ContentDigest.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <openssl/evp.h>
#include <thread>

namespace {

// SHA-256 of a few bytes through libcrypto itself, which fails once OpenSSL has ended.
bool digestWorks()
{
    void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library)
        return false;
    const auto digest = reinterpret_cast<decltype(&EVP_Digest)>(dlsym(library, "EVP_Digest"));
    const auto sha256 = reinterpret_cast<decltype(&EVP_sha256)>(dlsym(library, "EVP_sha256"));
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    return digest && sha256 && digest("x", 1, result, &length, sha256(), nullptr) == 1 && length == 32;
}

class EndingWorker {
public:
    EndingWorker() : thread_([this] { work(); }) {}
    ~EndingWorker()
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Runs `job` on the worker and waits until it ran.
    void run(std::function<void()> job)
    {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !job_; });
    }

private:
    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return ending_ || job_; });
            if (job_) {
                job_();
                job_ = nullptr;
                changed_.notify_all();
            } else {
                std::printf("digest at exit: %s\n", digestWorks() ? "ok" : "failed");
                std::fflush(stdout);
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    const bool curl = argc > 1 && std::strcmp(argv[1], "curl") == 0;
    static EndingWorker worker;
    bool used = false;
    worker.run([&] {
        if (curl) {
            used = sorvel::CurlLibrary::open("libcurl.so.4").has_value();
        } else {
            sorvel::Sha256Stream digest;
            digest.addData("x");
            used = digest.result().size() == 32;
        }
    });
    std::printf("first use: %s\n", used ? "ok" : "failed");
    std::fflush(stdout);
    return used ? 0 : 1;
}
