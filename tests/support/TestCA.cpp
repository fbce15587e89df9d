/*
 * Builds a trusted self-signed test CA and a second, untrusted CA on first use, each with its own
 * P-256 key, plus one server key, and writes the trusted CA's certificate as PEM into a fresh
 * temporary folder. Issue then signs a server certificate for that shared key, choosing issuer,
 * validity and subject alternative names by CertKind, and returns certificate and key as PEM.
 * OpenSSL objects sit in unique_ptrs with freeing deleters inside State, whose mutex Issue holds.
 * The destructor removes the file and then the folder.
 */
#include "TestCA.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace nephora::test {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Turns a failed OpenSSL step into a runtime_error naming that step.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what + " failed");
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

// The context names issuer and subject, so values such as "hash" and "keyid:always" can be worked
// out from their keys. The extension is freed once added, because the certificate holds its own
// copy.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for key, named cn, signed by issuerKey (issuer null: self-signed), valid from
// fromDays to toDays around now.
CertPtr MakeCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                 long fromDays, long toDays, const std::string& san) {
  CertPtr cert(X509_new());
  Check(cert != nullptr, "certificate allocation");
  X509_set_version(cert.get(), 2);
  // 16 random bytes. Clearing the top bit keeps the serial positive when it is read as a signed
  // DER integer.
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Offsets are given in seconds. For example, fromDays -1 sets notBefore 86400 seconds before
  // now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * 86400L);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Nephora tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // Without an issuer, the subject name is also the issuer name and issuerCert is the certificate
  // itself, which makes the certificate self-signed.
  X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
  X509_set_pubkey(cert.get(), key);
  X509* issuerCert = issuer != nullptr ? issuer : cert.get();
  AddExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
  // CA certificates get only CA basic constraints and certificate and CRL signing. Server
  // certificates add an authority key identifier, serverAuth and the SAN list, which is why san is
  // ignored for CAs.
  if (ca) {
    AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), issuerCert, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), issuerCert, NID_subject_alt_name, san);
  }
  // Signed with the issuer's key, or with the certificate's own key when it is self-signed.
  Check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
  return cert;
}

std::string CertToPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The pointer refers to the BIO's own buffer, so the bytes are copied into the string before
  // BIO_free releases it.
  const long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return pem;
}

std::string KeyToPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // Written without a cipher or passphrase, so KeyPem is an unencrypted private key.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return pem;
}

}  // namespace

struct TestCA::State {
  std::mutex Lock;
  KeyPtr CAKey;
  CertPtr CACert;
  KeyPtr OtherKey;  // the CA nobody trusts
  CertPtr OtherCert;
  KeyPtr ServerKey;  // one key for every server certificate
};

// A function-local static: it is made on the first call, its initialisation is thread-safe, and it
// is destroyed at process exit.
TestCA& TestCA::Instance() {
  static TestCA ca;
  return ca;
}

// Both CAs are valid from one day ago for 3650 days.
TestCA::TestCA() : FState(new State) {
  FState->CAKey = NewKey();
  FState->CACert = MakeCert(FState->CAKey.get(), "Nephora Test CA", nullptr, nullptr, true, -1,
                            3650, std::string());
  FState->OtherKey = NewKey();
  FState->OtherCert = MakeCert(FState->OtherKey.get(), "Nephora Unknown CA", nullptr, nullptr, true,
                               -1, 3650, std::string());
  FState->ServerKey = NewKey();

  // Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp replaces the XXXXXX in
  // place.
  const char* tmp = getenv("TMPDIR");
  std::string folder =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nephora-testca-XXXXXX";
  Check(mkdtemp(folder.data()) != nullptr, "temporary folder");
  FFolder = folder;
  FCAFile = FFolder + "/ca.pem";
  const std::string pem = CertToPem(FState->CACert.get());
  FILE* f = fopen(FCAFile.c_str(), "wb");
  Check(f != nullptr, "writing the CA file");
  fwrite(pem.data(), 1, pem.size(), f);
  fclose(f);
}

// The file goes first, because rmdir only removes an empty folder.
TestCA::~TestCA() {
  unlink(FCAFile.c_str());
  rmdir(FFolder.c_str());
  delete FState;
}

ServerCertificate TestCA::Issue(const std::vector<std::string>& Hosts, CertKind Kind) {
  std::lock_guard lock(FState->Lock);
  std::string san;
  if (Kind == CertKind::WrongHost) {
    san = "DNS:someone-else.invalid";
  } else {
    for (const std::string& h : Hosts) san += "DNS:" + h + ",";
    san += "DNS:localhost,IP:127.0.0.1";
  }
  const bool unknown = Kind == CertKind::UnknownCA;
  X509* issuer = unknown ? FState->OtherCert.get() : FState->CACert.get();
  EVP_PKEY* issuerKey = unknown ? FState->OtherKey.get() : FState->CAKey.get();
  // Expired gives the window from 30 days ago to 1 day ago. Every other kind runs from 1 day ago
  // to 30 days ahead.
  const long from = Kind == CertKind::Expired ? -30 : -1;
  const long to = Kind == CertKind::Expired ? -1 : 30;
  const std::string cn = Hosts.empty() ? std::string("localhost") : Hosts.front();
  // Every certificate shares ServerKey, so each Issue returns the same KeyPem.
  CertPtr cert = MakeCert(FState->ServerKey.get(), cn, issuer, issuerKey, false, from, to, san);
  return ServerCertificate{CertToPem(cert.get()), KeyToPem(FState->ServerKey.get())};
}

}  // namespace nephora::test
