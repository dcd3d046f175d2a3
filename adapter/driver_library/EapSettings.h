#pragma once

#include <string>

// How to join an 802.1X (enterprise) network: what the enterprise dialog asks
// for and RT_SetEapSettings hands to a library that joins such networks.
enum EapMethod {
    EapPeap = 0, // PEAP with MSCHAPv2 inside
    EapTtls = 1, // TTLS with PAP or MSCHAPv2 inside
    EapTls = 2,  // TLS with a client certificate
};

enum EapInner {
    InnerMschapv2 = 0,
    InnerPap = 1,
};

// How the server's certificate is checked.
enum EapServerCheck {
    CheckCaFile = 0,     // against the CA certificate in caCertificate
    CheckSystemCas = 1,  // against the system's store of CAs
    CheckNothing = 2,    // not at all: the user was told what that risks and agreed
};

struct EapSettings {
    int method = EapPeap;
    int inner = InnerMschapv2; // TTLS only; PEAP is always MSCHAPv2
    std::string identity;
    std::string anonymousIdentity; // empty: the identity goes in the clear
    int serverCheck = CheckCaFile;
    std::string caCertificate; // a file, for CheckCaFile
    std::string domain;        // the server's name must end in it; empty: any name the CA signed
    std::string clientCertificate; // TLS: files
    std::string privateKey;
    // Secrets, kept by the network manager with its connection and never in
    // Zarnwell's store: empty, the one it keeps stays.
    std::string password;           // PEAP and TTLS
    std::string privateKeyPassword; // TLS

    bool operator==(const EapSettings&) const = default;
};
