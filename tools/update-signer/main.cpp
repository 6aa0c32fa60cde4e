// update-signer: the vendor's side of signed updates.
//   update-signer keygen PUBLIC_KEY_FILE SECRET_KEY_FILE   writes a new Ed25519 key pair (the public key as
//                                                          hex)
//   update-signer sign SECRET_KEY_FILE PACKAGE NAME BUILD  writes PACKAGE.sig: the signed manifest
//                                                          "name=NAME\nbuild=BUILD\nsha256=<hex>\n"
//   update-signer offer SECRET_KEY_FILE PACKAGE NAME BUILD DAYS [PUBLISHED]
//                                                          writes NAME.txt.sig beside PACKAGE: the signed
//                                                          offer, the manifest with "published=<seconds>\n"
//                                                          (now unless given) and "expires=<published + DAYS
//                                                          days>\n"
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A missing or unreadable file yields an empty vector rather than an error, so callers must check
// the size themselves.
std::vector<unsigned char> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAll(const std::string& path, const unsigned char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream's state after the write reports failures from both opening and writing.
    return static_cast<bool>(out);
}

// The secret key: created readable by its owner only, never for a moment by anyone else.
bool WriteSecret(const std::string& path, const unsigned char* data, size_t size) {
    ::unlink(path.c_str());
    // Removing any old file first and then creating with O_EXCL means the key is never written
    // into a file that existed before with looser permissions, and a file recreated in between
    // makes the open fail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    // The close result counts as well as the write result, because some write errors only show up
    // when the descriptor is closed.
    return ::close(fd) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[]) {
    // libsodium must initialise successfully before any key, hash or signing call below.
    if (sodium_init() < 0) return 1;
    if (argc == 4 && std::strcmp(argv[1], "keygen") == 0) {
        unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
        unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(public_key, secret_key);
        char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
        // The buffer holds two hex characters per key byte plus the terminator.
        sodium_bin2hex(hex, sizeof hex, public_key, sizeof public_key);
        // The public key is written first, and a failure there short-circuits so no secret key
        // file is created.
        return WriteAll(argv[2], reinterpret_cast<unsigned char*>(hex), std::strlen(hex)) &&
                       WriteSecret(argv[3], secret_key, sizeof secret_key)
                   ? 0
                   : 1;
    }
    // The optional eighth argument is PUBLISHED, so offer takes seven or eight arguments.
    const bool offer = (argc == 7 || argc == 8) && std::strcmp(argv[1], "offer") == 0;
    if ((argc == 6 && std::strcmp(argv[1], "sign") == 0) || offer) {
        const std::vector<unsigned char> secret_key = ReadAll(argv[2]);
        const std::vector<unsigned char> package = ReadAll(argv[3]);
        // The key file must be exactly the libsodium secret key size, which also rejects an empty
        // read from a missing file.
        if (secret_key.size() != crypto_sign_SECRETKEYBYTES) return 1;
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, package.data(), package.size());
        char hex[crypto_hash_sha256_BYTES * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        std::string manifest =
            std::string("name=") + argv[4] + "\nbuild=" + argv[5] + "\nsha256=" + hex + "\n";
        std::string target = std::string(argv[3]) + ".sig";
        if (offer) {
            const long long published =
                argc == 8 ? std::atoll(argv[7]) : static_cast<long long>(std::time(nullptr));
            // DAYS becomes seconds at 86400 per day, so published 1000 with DAYS 30 gives expires
            // 2593000; std::atoll reads non-numeric text as 0.
            const long long expires = published + std::atoll(argv[6]) * 86400;
            manifest +=
                "published=" + std::to_string(published) + "\nexpires=" + std::to_string(expires) + "\n";
            const std::string package_path = argv[3];
            const size_t slash = package_path.rfind('/');
            // The package's directory is kept with its trailing slash: "out/pkg.zip" with NAME
            // "app" gives "out/app.txt.sig", and a bare "pkg.zip" gives "app.txt.sig".
            target = (slash == std::string::npos ? std::string() : package_path.substr(0, slash + 1)) +
                     argv[4] + ".txt.sig";
        }
        // Combined mode puts the signature in front of the manifest, so the buffer needs
        // crypto_sign_BYTES more than the manifest, and length receives the actual total.
        std::vector<unsigned char> signed_manifest(crypto_sign_BYTES + manifest.size());
        unsigned long long length = 0;
        crypto_sign(signed_manifest.data(), &length, reinterpret_cast<const unsigned char*>(manifest.data()),
                    manifest.size(), secret_key.data());
        return WriteAll(target, signed_manifest.data(), length) ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: update-signer keygen PUBLIC SECRET | update-signer sign SECRET PACKAGE NAME BUILD | "
                 "update-signer offer SECRET PACKAGE NAME BUILD DAYS [PUBLISHED]\n");
    // Exit code 2 marks a usage error, unlike 1 for a failed operation.
    return 2;
}
