#pragma once

#include <string>

class CNetworkLab;

// The certificates of an enterprise network, made with openssl for one test
// in its lab's folder: the campus's own authority, the server certificate it
// signed for `ServerName`, a client certificate with its key sealed by
// `ClientKeyPassword`, and an unrelated authority an impostor's server would
// chain to.
class CLabCertificates {
public:
    explicit CLabCertificates(CNetworkLab& lab); // throws std::runtime_error

    static constexpr const char* ServerName = "radius.campus.example";
    static constexpr const char* ClientKeyPassword = "lab key password";

    std::string authority;      // the campus CA's certificate (PEM)
    std::string serverCert;     // for ServerName, signed by `authority`
    std::string serverKey;      // not sealed: hostapd reads it unattended
    std::string clientCert;     // signed by `authority`
    std::string clientKey;      // PKCS#8, sealed by ClientKeyPassword
    std::string otherAuthority; // a CA that signed nothing of the campus's
};
