/*
 * Turns a shared join code into a session of sealed packets. The guest starts with MakeNetHello,
 * the host replies through AnswerNetHello, and FinishNetHandshake checks that reply before it
 * fills the guest's session. Both sides feed the same inputs to DeriveKeys, so they reach the same
 * two keys, with send and receive swapped. From then on SealNetPacket and OpenNetPacket work on
 * the NetSession, whose counters per channel become nonces. Two copies of one session must
 * therefore not both seal, or a nonce would repeat under the same key.
 */
#include "net/session.h"

#include <sodium.h>

#include <cstring>

namespace {
// Every handshake packet starts with these four bytes, then the protocol version and kind.
constexpr uint8_t handshakeMagic[4] = {'B', 'T', 'N', 'H'};
// Compared for equality on both sides. A change to a packet's layout, a hash label or the order of
// hashed parts needs a new number, or an older peer sees a failed proof instead of a version
// mismatch.
constexpr uint8_t protocolVersion = 1;
enum HandshakeKind : uint8_t { helloKind = 1, welcomeKind = 2, refusalKind = 3 };
enum RefusalReason : uint8_t { wrongCodeReason = 1, versionReason = 2 };
constexpr size_t headerBytes = 6;
constexpr size_t proofBytes = 32;
constexpr size_t helloBytes = headerBytes + netPublicKeyBytes + proofBytes;
// 6 + 32 + 1 + 32 = 71 bytes, the single byte being the role; a hello is 70 and a refusal 7.
constexpr size_t welcomeBytes = headerBytes + netPublicKeyBytes + 1 + proofBytes;
constexpr size_t refusalBytes = headerBytes + 1;
constexpr size_t counterBytes = 8;
constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The header states its sizes as plain numbers and needs no sodium include; these checks tie them
// to the library's.
static_assert(netSealOverheadBytes == counterBytes + tagBytes);
static_assert(netKeyBytes == crypto_kx_SESSIONKEYBYTES);
static_assert(netPublicKeyBytes == crypto_kx_PUBLICKEYBYTES);
static_assert(netSecretKeyBytes == crypto_kx_SECRETKEYBYTES);

using Key = std::array<uint8_t, netKeyBytes>;
using PublicKey = std::array<uint8_t, netPublicKeyBytes>;

void InitSodium() {
  // Safe to call again and again; it fails only when the system has no random source.
  if (sodium_init() < 0) abort();
}

// A hash keyed by the code, over labelled parts: each role of a hash has its own label so
// that no proof can stand in for another, nor for a key.
struct KeyedHash {
  // Good for one hash: Finish closes the state, so each proof or key needs a new KeyedHash.
  crypto_generichash_state state;
  explicit KeyedHash(const Key& key, const char* label) {
    // The output length is fixed here and must equal the size Finish asks for, 32 in both places.
    crypto_generichash_init(&state, key.data(), key.size(), proofBytes);
    // The + 1 hashes the terminating zero too, so a label cannot run on into the bytes after it.
    Add(reinterpret_cast<const uint8_t*>(label), std::strlen(label) + 1);
  }
  // No length is hashed with the bytes, so parts should keep a fixed size and order; otherwise two
  // different splits could give one hash.
  void Add(const uint8_t* bytes, size_t size) { crypto_generichash_update(&state, bytes, size); }
  template <size_t n>
  void Add(const std::array<uint8_t, n>& bytes) {
    Add(bytes.data(), n);
  }
  Key Finish() {
    Key out;
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
  }
};

// Hashes the code byte for byte, so both sides need the same normalized spelling: "AB" and "ab"
// give unrelated keys.
Key CodeKey(const std::string& code) {
  Key key;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, key.size());
  const char label[] = "bouncetron join code";
  crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(label), sizeof label);
  crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(code.data()), code.size());
  crypto_generichash_final(&state, key.data(), key.size());
  return key;
}

// Covers the guest's public key, so a proof copied onto another key fails.
Key HelloProof(const Key& codeKey, const PublicKey& guestKey) {
  KeyedHash hash(codeKey, "hello");
  hash.Add(guestKey);
  return hash.Finish();
}

// The session keys and the welcome's proof, from the key exchange's two keys, both public
// keys and the code: without the code the exchange alone opens nothing.
struct DerivedKeys {
  // Named by direction, not by side: the host sends with hostToGuest and receives with
  // guestToHost, the guest the reverse.
  Key guestToHost;
  Key hostToGuest;
  Key welcomeProof;
};

// The role is hashed in as well, so a role byte altered on the way changes welcomeProof and the
// guest turns the welcome down.
DerivedKeys DeriveKeys(const Key& codeKey, const Key& kxGuestToHost, const Key& kxHostToGuest,
                       const PublicKey& guestKey, const PublicKey& hostKey, NetRole role) {
  DerivedKeys out;
  // Labels and targets pair up by index and must stay in step.
  const char* labels[3] = {"guest to host", "host to guest", "welcome"};
  Key* targets[3] = {&out.guestToHost, &out.hostToGuest, &out.welcomeProof};
  const uint8_t roleByte = static_cast<uint8_t>(role);
  for (int i = 0; i < 3; ++i) {
    KeyedHash hash(codeKey, labels[i]);
    hash.Add(kxGuestToHost);
    hash.Add(kxHostToGuest);
    hash.Add(guestKey);
    hash.Add(hostKey);
    hash.Add(&roleByte, 1);
    *targets[i] = hash.Finish();
  }
  return out;
}

// Replaces whatever out held, so it has to run before the body is appended.
void WriteHeader(HandshakeKind kind, std::vector<uint8_t>& out) {
  out.assign(handshakeMagic, handshakeMagic + 4);
  out.push_back(protocolVersion);
  out.push_back(kind);
}

// The kind of a handshake packet, or 0 when it is none; version set to what it carries.
uint8_t ReadHeader(std::span<const uint8_t> bytes, uint8_t& version) {
  // The length test comes first, so the reads of bytes 0 to 5 stay inside the packet. The kind is
  // returned unchecked; callers compare it.
  if (bytes.size() < headerBytes || std::memcmp(bytes.data(), handshakeMagic, 4) != 0) return 0;
  version = bytes[4];
  return bytes[5];
}

void Refuse(RefusalReason reason, std::vector<uint8_t>& out) {
  WriteHeader(refusalKind, out);
  out.push_back(reason);
}

void StartSession(NetSession& session, const Key& sendKey, const Key& receiveKey, NetRole role) {
  // Starts all counters at 0, which is sound only together with fresh keys: a reset under old keys
  // would repeat nonces.
  session = NetSession{};
  session.sendKey = sendKey;
  session.receiveKey = receiveKey;
  session.role = role;
}

// The channel goes in byte 0 and the counter, lowest byte first, in bytes 8 to 15; the rest stay
// zero. Picture with counter 258 gives nonce[0] = 2, nonce[8] = 2, nonce[9] = 1. The channel has
// to be there because the three channels share a key and each counts from 0.
void MakeNonce(NetChannel channel, uint64_t counter,
               uint8_t (&nonce)[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES]) {
  std::memset(nonce, 0, sizeof nonce);
  nonce[0] = static_cast<uint8_t>(channel);
  for (int i = 0; i < 8; ++i) nonce[8 + i] = static_cast<uint8_t>(counter >> (8 * i));
}
}  // namespace

// Keep pending until FinishNetHandshake: it holds the secret half of the pair. A second call
// replaces the pair, and a welcome to the first hello then no longer fits.
void MakeNetHello(const std::string& code, NetGuestHandshake& pending,
                  std::vector<uint8_t>& hello) {
  InitSodium();
  crypto_kx_keypair(pending.publicKey.data(), pending.secretKey.data());
  pending.code = code;
  WriteHeader(helloKind, hello);
  hello.insert(hello.end(), pending.publicKey.begin(), pending.publicKey.end());
  const Key proof = HelloProof(CodeKey(code), pending.publicKey);
  hello.insert(hello.end(), proof.begin(), proof.end());
}

NetHandshakeResult AnswerNetHello(const NetHostCodes& codes, std::span<const uint8_t> hello,
                                  std::vector<uint8_t>& welcome, NetSession& session) {
  InitSodium();
  // Emptied first, so a Malformed return leaves nothing to send.
  welcome.clear();
  uint8_t version = 0;
  if (ReadHeader(hello, version) != helloKind) return NetHandshakeResult::Malformed;
  // Tested before the length, since another version's hello may be longer or shorter and should
  // still get its refusal.
  if (version != protocolVersion) {
    Refuse(versionReason, welcome);
    return NetHandshakeResult::VersionMismatch;
  }
  if (hello.size() != helloBytes) return NetHandshakeResult::Malformed;
  PublicKey guestKey;
  std::memcpy(guestKey.data(), hello.data() + headerBytes, guestKey.size());
  const uint8_t* proof = hello.data() + headerBytes + netPublicKeyBytes;

  // The player code is tried first, so if both codes were equal the guest would become Player.
  const struct {
    const std::string* code;
    NetRole role;
  } candidates[2] = {{&codes.player, NetRole::Player}, {&codes.watcher, NetRole::Watcher}};
  for (const auto& candidate : candidates) {
    // An empty code switches its role off; without this a guest giving an empty code would match
    // it.
    if (candidate.code->empty()) continue;
    const Key codeKey = CodeKey(*candidate.code);
    const Key expected = HelloProof(codeKey, guestKey);
    // Compares in constant time, so timing does not tell how many bytes agreed. The exact length
    // check above guarantees the 32 bytes read here.
    if (crypto_verify_32(expected.data(), proof) != 0) continue;

    PublicKey hostKey;
    std::array<uint8_t, netSecretKeyBytes> hostSecret;
    crypto_kx_keypair(hostKey.data(), hostSecret.data());
    Key kxGuestToHost, kxHostToGuest;
    // The server call gives its receiving key first, hence guest to host; the client call in
    // FinishNetHandshake mirrors this.
    const int exchanged =
        crypto_kx_server_session_keys(kxGuestToHost.data(), kxHostToGuest.data(), hostKey.data(),
                                      hostSecret.data(), guestKey.data());
    // Wiped before the result is looked at, so the failing path clears it too.
    sodium_memzero(hostSecret.data(), hostSecret.size());
    // a guest key of low order, which no honest guest sends
    if (exchanged != 0) return NetHandshakeResult::Malformed;
    const DerivedKeys keys =
        DeriveKeys(codeKey, kxGuestToHost, kxHostToGuest, guestKey, hostKey, candidate.role);
    // The one place the host's session is written; every other result leaves it as it was.
    StartSession(session, keys.hostToGuest, keys.guestToHost, candidate.role);
    WriteHeader(welcomeKind, welcome);
    welcome.insert(welcome.end(), hostKey.begin(), hostKey.end());
    welcome.push_back(static_cast<uint8_t>(candidate.role));
    welcome.insert(welcome.end(), keys.welcomeProof.begin(), keys.welcomeProof.end());
    return NetHandshakeResult::Accepted;
  }
  Refuse(wrongCodeReason, welcome);
  return NetHandshakeResult::WrongCode;
}

// The session changes only on Accepted. After a failure pending keeps its secret, so a later,
// genuine welcome can still be finished.
NetHandshakeResult FinishNetHandshake(NetGuestHandshake& pending, std::span<const uint8_t> welcome,
                                      NetSession& session) {
  InitSodium();
  uint8_t version = 0;
  const uint8_t kind = ReadHeader(welcome, version);
  // Refusals are read before versions are compared, so the host's stated reason counts even under
  // another version number.
  if (kind == refusalKind && welcome.size() == refusalBytes) {
    if (welcome[headerBytes] == wrongCodeReason) return NetHandshakeResult::WrongCode;
    if (welcome[headerBytes] == versionReason) return NetHandshakeResult::VersionMismatch;
    return NetHandshakeResult::Malformed;
  }
  if (kind != welcomeKind) return NetHandshakeResult::Malformed;
  if (version != protocolVersion) return NetHandshakeResult::VersionMismatch;
  if (welcome.size() != welcomeBytes) return NetHandshakeResult::Malformed;
  PublicKey hostKey;
  std::memcpy(hostKey.data(), welcome.data() + headerBytes, hostKey.size());
  const uint8_t roleByte = welcome[headerBytes + netPublicKeyBytes];
  // Checked before the cast, so role holds a named value.
  if (roleByte != static_cast<uint8_t>(NetRole::Player) &&
      roleByte != static_cast<uint8_t>(NetRole::Watcher))
    return NetHandshakeResult::Malformed;
  const NetRole role = static_cast<NetRole>(roleByte);
  const uint8_t* proof = welcome.data() + headerBytes + netPublicKeyBytes + 1;

  Key kxHostToGuest, kxGuestToHost;
  if (crypto_kx_client_session_keys(kxHostToGuest.data(), kxGuestToHost.data(),
                                    pending.publicKey.data(), pending.secretKey.data(),
                                    hostKey.data()) != 0)
    return NetHandshakeResult::Malformed;
  const DerivedKeys keys = DeriveKeys(CodeKey(pending.code), kxGuestToHost, kxHostToGuest,
                                      pending.publicKey, hostKey, role);
  // A different code, host key or role on the other side shows up here as a proof that does not
  // match.
  if (crypto_verify_32(keys.welcomeProof.data(), proof) != 0) return NetHandshakeResult::Malformed;
  StartSession(session, keys.guestToHost, keys.hostToGuest, role);
  sodium_memzero(pending.secretKey.data(), pending.secretKey.size());
  return NetHandshakeResult::Accepted;
}

// Each call uses up a counter, sent or not. On Control and Sound a sealed packet that never leaves
// makes a gap, and the receiver then drops everything after it. plain must not point into sealed,
// which is resized before plain is read.
void SealNetPacket(NetSession& session, NetChannel channel, std::span<const uint8_t> plain,
                   std::vector<uint8_t>& sealed) {
  const int index = static_cast<int>(channel);
  const uint64_t counter = session.nextSendCounter[index]++;
  uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
  MakeNonce(channel, counter, nonce);
  // 100 plain bytes become 8 + 100 + 16 = 124; an empty packet still takes 24.
  sealed.resize(counterBytes + plain.size() + tagBytes);
  for (size_t i = 0; i < counterBytes; ++i) sealed[i] = static_cast<uint8_t>(counter >> (8 * i));
  unsigned long long sealedBytes = 0;
  // the counter goes in the clear and is authenticated as part of the nonce
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + counterBytes, &sealedBytes,
                                             plain.data(), plain.size(), nullptr, 0, nullptr, nonce,
                                             session.sendKey.data());
  sealed.resize(counterBytes + sealedBytes);
}

bool OpenNetPacket(NetSession& session, NetChannel channel, std::span<const uint8_t> sealed,
                   std::vector<uint8_t>& plain) {
  const int index = static_cast<int>(channel);
  // The channel is checked before it indexes the counters, and the length before the subtraction
  // below, which would wrap.
  if (index < 0 || index >= netChannelCount || sealed.size() < counterBytes + tagBytes) {
    ++session.droppedPackets;
    return false;
  }
  uint64_t counter = 0;
  for (size_t i = 0; i < counterBytes; ++i) counter |= static_cast<uint64_t>(sealed[i]) << (8 * i);
  // With 5 expected, a Picture packet numbered 8 opens and 9 comes next, so late 6 and 7 are
  // dropped. On Control the same 8 is dropped and 5 stays expected.
  const uint64_t expected = session.nextReceiveCounter[index];
  // reliable channels arrive in order, so anything but the next one is a replay or a forgery
  const bool inOrder = channel == NetChannel::Picture ? counter >= expected : counter == expected;
  // The highest counter is refused because counter + 1 would wrap to 0 and let old packets open
  // again.
  if (!inOrder || counter == UINT64_MAX) {
    ++session.droppedPackets;
    return false;
  }
  uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
  MakeNonce(channel, counter, nonce);
  plain.resize(sealed.size() - counterBytes - tagBytes);
  unsigned long long plainBytes = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          plain.data(), &plainBytes, nullptr, sealed.data() + counterBytes,
          sealed.size() - counterBytes, nullptr, 0, nonce, session.receiveKey.data()) != 0) {
    plain.clear();
    ++session.droppedPackets;
    return false;
  }
  plain.resize(plainBytes);
  // Moved on only after the tag has verified; otherwise a forged packet with a huge counter could
  // shut out the real ones.
  session.nextReceiveCounter[index] = counter + 1;
  return true;
}
