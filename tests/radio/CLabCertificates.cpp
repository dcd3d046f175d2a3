/*
 * Writes a minimal openssl config into the lab folder, then runs the openssl tool to make two
 * self-signed authorities and a server and a client certificate signed by the campus authority.
 * The member initializers give each certificate a path in the lab's folder, and each authority's
 * key is written next to its certificate with ".key" appended. The authorities are made before the
 * leaves because signing reads the campus authority's key.
 */
#include "tests/radio/CLabCertificates.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

// Only what is written here goes into the certificates, whatever the
// machine's openssl.cnf says.
const char* const Config = "[req]\n"
                           "distinguished_name = name\n"
                           "prompt = no\n"
                           "[name]\n"
                           "[authority]\n"
                           "basicConstraints = critical, CA:TRUE\n"
                           "keyUsage = critical, keyCertSign, cRLSign\n"
                           "subjectKeyIdentifier = hash\n"
                           "[server]\n"
                           "basicConstraints = CA:FALSE\n"
                           "keyUsage = critical, digitalSignature, keyEncipherment\n"
                           "extendedKeyUsage = serverAuth\n"
                           "subjectAltName = DNS:radius.campus.example\n"
                           "[client]\n"
                           "basicConstraints = CA:FALSE\n"
                           "keyUsage = critical, digitalSignature, keyEncipherment\n"
                           "extendedKeyUsage = clientAuth\n";

} // namespace

CLabCertificates::CLabCertificates(CNetworkLab& lab)
    : authority(lab.File("campus-ca.pem")), serverCert(lab.File("radius.pem")), serverKey(lab.File("radius.key")),
      clientCert(lab.File("client.pem")), clientKey(lab.File("client.key")),
      otherAuthority(lab.File("impostor-ca.pem"))
{
    // Every section named by an -extensions argument lives in this one file; [name] is empty
    // because -subj gives each subject.
    const std::string config = lab.File("openssl.cnf");
    std::ofstream(config) << Config;
    const std::string openssl = FindSystemProgram("openssl");
    // openssl's pass: form, which hands the password over on the command line.
    const std::string password = std::string("pass:") + ClientKeyPassword;
    // Prepends the openssl path, so arguments[1] in the message is the subcommand; each run gets
    // 60 seconds, and any nonzero exit throws with openssl's output.
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), openssl);
        if (CLabCommandResult result = lab.Run(nullptr, arguments, 60s); result.exitCode != 0)
            throw std::runtime_error("lab: openssl " + arguments[1] + " failed: " + result.output);
    };
    // A self-signed certificate valid for 30 days, with its key written unencrypted to cert +
    // ".key".
    auto makeAuthority = [&](const std::string& name, const std::string& cert) {
        run({"req", "-config", config, "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", cert + ".key", "-out", cert,
             "-subj", "/CN=" + name, "-days", "30", "-extensions", "authority"});
    };
    // Signed by the campus CA; the key sealed when `sealed`.
    auto makeLeaf = [&](const std::string& subject, const std::string& cert, const std::string& key,
                        const std::string& extensions, int serial, bool sealed) {
        // The new key goes straight to `key`; the request itself is only an intermediate file,
        // cert + ".csr".
        std::vector<std::string> request = {"req", "-config", config, "-new", "-newkey", "rsa:2048", "-keyout", key,
                                            "-out", cert + ".csr", "-subj", subject};
        if (sealed)
            request.insert(request.end(), {"-passout", password});
        else
            request.push_back("-nodes");
        run(request);
        // Signs with the campus authority and applies the named section from the same config, so
        // the server section's subjectAltName must keep matching ServerName.
        run({"x509", "-req", "-in", cert + ".csr", "-CA", authority, "-CAkey", authority + ".key", "-set_serial",
             std::to_string(serial), "-days", "30", "-extfile", config, "-extensions", extensions, "-out", cert});
    };
    makeAuthority("Campus Lab CA", authority);
    makeAuthority("Impostor CA", otherAuthority);
    // Fixed serials 2 and 3 keep the two leaves distinct under one issuer; only the client's key
    // is encrypted.
    makeLeaf(std::string("/CN=") + ServerName, serverCert, serverKey, "server", 2, false);
    makeLeaf("/CN=dev@campus.example", clientCert, clientKey, "client", 3, true);
}
