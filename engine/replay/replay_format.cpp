/*
 * Turns a Replay into bytes and back. encode lays the run out flat with Writer (plainBody,
 * writeFrame), compresses that with zstd and puts it behind a short plain header; decode checks
 * the header and the claimed size, unpacks, and rebuilds the run with Reader (readBody,
 * readFrame). The flat form has no field names or tags to resynchronise on, so the writing and
 * reading functions must handle the same fields in the same order, and a change to either side
 * needs the other changed and a new kFormatVersion. Reading problems travel as exceptions up to
 * decode, which turns them into its error text.
 */
#include "engine/replay/replay_format.h"

#include <zstd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine::replay {

namespace {

constexpr char kMagic[4] = {'A', 'H', 'R', 'P'};
// The four magic bytes plus the four version bytes; the zstd data starts at this offset.
constexpr std::size_t kHeaderSize = 8;
constexpr int kLevel = 9;

// What changed in a frame, one bit each.
enum FrameBits : std::uint8_t {
  kTimeMicros = 1,  // the frame time changed, and is a whole number of microseconds
  kTimeExact = 2,   // the frame time changed, stored as a double
  kPointer = 4,
  kPosition = 8,
  kKeysDown = 16,
  kKeysHeld = 32,
  kKeysUp = 64,
  kMore = 128,  // typed text or clicks follow
};

// Appends values to a growing buffer. Fixed-width numbers go out little end first by shifting, so
// the bytes do not depend on the machine's byte order.
class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Seven bits per byte, lowest group first, with the top bit set while more follow. 300 becomes
  // 0xAC 0x02: the low seven bits are 44, plus 0x80, then 300 >> 7 is 2. Values below 128 take one
  // byte.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<std::uint8_t>(v));
  }
  // Zigzag form, so that small negative numbers stay short: 0, -1, 1, -2 become 0, 1, 2, 3. The
  // right shift gives all ones for a negative value and zero otherwise. Without this, -1 would
  // take the full ten bytes.
  void signedVarint(std::int64_t v) {
    varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void text(std::string_view s) {
    varint(s.size());
    out_.append(s);
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// A runtime_error, so decode's one handler reports it like the other kinds of damage.
struct Truncated : std::runtime_error {
  Truncated() : std::runtime_error("the replay ends in the middle of its data") {}
};

// Reads back what Writer wrote, moving at_ forward and throwing instead of running past the end.
// It only views its input, so the buffer must outlive it; text() hands out copies.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  std::uint8_t byte() {
    if (at_ >= in_.size()) throw Truncated();
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  // Takes at most ten bytes (shifts 0 to 63). If the tenth still says that more follow, the number
  // is malformed, and throwing also keeps the shift below 64.
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    throw std::runtime_error("the replay holds a malformed number");
  }
  // Undoes the zigzag: 5 gives 2 from the shift and all ones from the low bit, and 2 ^ -1 is -3.
  std::int64_t signedVarint() {
    std::uint64_t v = varint();
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  double f64() { return std::bit_cast<double>(u64()); }
  float f32() { return std::bit_cast<float>(u32()); }
  std::string text() {
    std::uint64_t size = varint();
    // Compared with the bytes left rather than as at_ + size, which could wrap around for a huge
    // stored size. at_ does not pass the end, so the subtraction cannot wrap.
    if (size > in_.size() - at_) throw Truncated();
    std::string s(in_.substr(at_, size));
    at_ += size;
    return s;
  }
  // A count of items that each take at least one byte: more than the bytes left is damage.
  std::size_t count() {
    std::uint64_t n = varint();
    if (n > in_.size() - at_) throw Truncated();
    return static_cast<std::size_t>(n);
  }
  bool atEnd() const { return at_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// Packs the flags as down 1, held 2, up 4 and touch screen 8, so held on a touch screen is 10.
// setPointerBits must use the same places. pointerOverUi is not stored.
std::uint8_t pointerBits(const InputState& s) {
  return static_cast<std::uint8_t>(s.pointerDown | s.pointerHeld << 1 | s.pointerUp << 2 |
                                   s.touchScreen << 3);
}

void setPointerBits(InputState& s, std::uint8_t bits) {
  s.pointerDown = bits & 1;
  s.pointerHeld = bits & 2;
  s.pointerUp = bits & 4;
  s.touchScreen = bits & 8;
}

// True only if the time survives the trip through whole microseconds unchanged. 0.016667 gives
// 16667 and divides back to the same double; 1.0 / 60 also rounds to 16667 but does not come back
// equal, so the caller stores it as a double. The negated comparison turns away NaN along with
// negative times.
bool wholeMicros(double time, std::uint64_t& micros) {
  if (!(time >= 0) || time > 1e6) return false;
  micros = static_cast<std::uint64_t>(std::llround(time * 1e6));
  return static_cast<double>(micros) / 1e6 == time;
}

// Writes one byte saying what differs from the frame before, then just those fields, in the order
// readFrame takes them. A frame with no change, text or clicks is a single zero byte.
void writeFrame(Writer& w, const Frame& frame, const Frame& before) {
  std::uint8_t bits = 0;
  std::uint64_t micros = 0;
  if (frame.time != before.time) bits |= wholeMicros(frame.time, micros) ? kTimeMicros : kTimeExact;
  const InputState& now = frame.input;
  const InputState& was = before.input;
  if (pointerBits(now) != pointerBits(was)) bits |= kPointer;
  if (!(now.pointerPosition == was.pointerPosition)) bits |= kPosition;
  if (now.keysDown != was.keysDown) bits |= kKeysDown;
  if (now.keysHeld != was.keysHeld) bits |= kKeysHeld;
  if (now.keysUp != was.keysUp) bits |= kKeysUp;
  // Typed text and clicks belong to one frame and are not compared with the one before. They share
  // a bit, so when only one is present the other is stored as an empty text or a zero count.
  if (!now.typedText.empty() || !frame.clicks.empty()) bits |= kMore;
  w.byte(bits);
  if (bits & kTimeMicros) w.varint(micros);
  if (bits & kTimeExact) w.f64(frame.time);
  if (bits & kPointer) w.byte(pointerBits(now));
  if (bits & kPosition) {
    w.f32(now.pointerPosition.x);
    w.f32(now.pointerPosition.y);
  }
  // Each key set is stored as one 64-bit number, so the keys have to fit in 64 bits.
  if (bits & kKeysDown) w.varint(now.keysDown.to_ullong());
  if (bits & kKeysHeld) w.varint(now.keysHeld.to_ullong());
  if (bits & kKeysUp) w.varint(now.keysUp.to_ullong());
  if (bits & kMore) {
    w.text(now.typedText);
    w.varint(frame.clicks.size());
    for (const Click& click : frame.clicks) {
      w.byte(click.duringFrame ? 1 : 0);
      w.text(click.control);
    }
  }
}

// Starts from the previous frame's time and input and overwrites what the bits name. Typed text is
// cleared first, or a letter typed once would repeat in the frames after it; clicks start empty
// for the same reason.
Frame readFrame(Reader& r, const Frame& before) {
  Frame frame;
  frame.time = before.time;
  frame.input = before.input;
  frame.input.typedText.clear();
  const std::uint8_t bits = r.byte();
  // The same division that wholeMicros tested, so the recorded double comes back exactly.
  if (bits & kTimeMicros) frame.time = static_cast<double>(r.varint()) / 1e6;
  if (bits & kTimeExact) frame.time = r.f64();
  InputState& now = frame.input;
  if (bits & kPointer) setPointerBits(now, r.byte());
  if (bits & kPosition) {
    now.pointerPosition.x = r.f32();
    now.pointerPosition.y = r.f32();
  }
  if (bits & kKeysDown) now.keysDown = InputState::Keys(r.varint());
  if (bits & kKeysHeld) now.keysHeld = InputState::Keys(r.varint());
  if (bits & kKeysUp) now.keysUp = InputState::Keys(r.varint());
  if (bits & kMore) {
    now.typedText = r.text();
    const std::size_t clicks = r.count();
    for (std::size_t i = 0; i < clicks; ++i) {
      Click click;
      click.duringFrame = r.byte() == 1;
      click.control = r.text();
      frame.clicks.push_back(std::move(click));
    }
  }
  return frame;
}

// Lays out the whole run uncompressed. The frames go last, after everything of which there is one
// per run or a short list.
std::string plainBody(const Replay& replay) {
  Writer w;
  w.text(replay.appVersion);
  w.text(replay.game);
  w.text(replay.scene);
  w.u32(replay.seed);
  const Runtime::Clocks& c = replay.clocks;
  for (double v : {c.time, c.unscaledTime, c.fixedAccumulator, c.timeScale, c.fixedDeltaTime}) w.f64(v);
  w.varint(c.frameCount);
  w.varint(replay.settings.size());
  for (const Setting& setting : replay.settings) {
    w.text(setting.key);
    // A byte ahead of the value tells its type: 0 for an int, 1 for a string.
    if (const int* number = std::get_if<int>(&setting.value)) {
      w.byte(0);
      w.signedVarint(*number);
    } else {
      w.byte(1);
      w.text(std::get<std::string>(setting.value));
    }
  }
  w.varint(replay.videos.size());
  for (const RewardedVideo& video : replay.videos) {
    w.byte(video.watched ? 1 : 0);
    w.varint(video.frame);
    w.text(video.rewardType);
    w.signedVarint(video.rewardAmount);
  }
  w.byte(replay.end.gameOver ? 1 : 0);
  w.signedVarint(replay.end.score);
  w.varint(replay.end.frame);
  w.u64(replay.end.endHash);
  w.varint(replay.frames.size());
  // The first frame is stored as a change from a default Frame, and readBody starts from the same
  // one. Changing a default value in Frame or InputState would therefore change what stored runs
  // mean, though the layout stays the same.
  Frame before;
  for (const Frame& frame : replay.frames) {
    writeFrame(w, frame, before);
    before = frame;
  }
  return std::move(w.bytes());
}

// The mirror of plainBody. Throws on data that ends early, on a malformed number, on too many
// frames or on leftover bytes.
Replay readBody(std::string_view plain, std::size_t maxFrames) {
  Reader r(plain);
  Replay replay;
  replay.appVersion = r.text();
  replay.game = r.text();
  replay.scene = r.text();
  replay.seed = r.u32();
  Runtime::Clocks& c = replay.clocks;
  for (double* v : {&c.time, &c.unscaledTime, &c.fixedAccumulator, &c.timeScale, &c.fixedDeltaTime})
    *v = r.f64();
  c.frameCount = r.varint();
  const std::size_t settings = r.count();
  for (std::size_t i = 0; i < settings; ++i) {
    Setting setting;
    setting.key = r.text();
    if (r.byte() == 0) {
      setting.value = static_cast<int>(r.signedVarint());
    } else {
      setting.value = r.text();
    }
    replay.settings.push_back(std::move(setting));
  }
  const std::size_t videos = r.count();
  for (std::size_t i = 0; i < videos; ++i) {
    RewardedVideo video;
    video.watched = r.byte() == 1;
    video.frame = static_cast<std::uint32_t>(r.varint());
    video.rewardType = r.text();
    video.rewardAmount = static_cast<int>(r.signedVarint());
    replay.videos.push_back(std::move(video));
  }
  replay.end.gameOver = r.byte() == 1;
  replay.end.score = static_cast<int>(r.signedVarint());
  replay.end.frame = static_cast<std::uint32_t>(r.varint());
  replay.end.endHash = r.u64();
  const std::size_t frames = r.count();
  // Checked before the frames are read: a small file of unchanged frames can hold millions.
  if (frames > maxFrames) {
    throw std::runtime_error("the replay holds " + std::to_string(frames) + " frames, more than the " +
                             std::to_string(maxFrames) + " a run may have");
  }
  // Reserved only after both checks on the count: a frame takes far more memory than the one byte
  // it may take in the file.
  replay.frames.reserve(frames);
  Frame before;
  for (std::size_t i = 0; i < frames; ++i) {
    replay.frames.push_back(readFrame(r, before));
    before = replay.frames.back();
  }
  // Leftover bytes mean that the fields were not read as they were written, so the result is
  // refused as a whole.
  if (!r.atEnd()) throw std::runtime_error("the replay holds data after its last frame");
  return replay;
}

}  // namespace

std::string encode(const Replay& replay) {
  const std::string plain = plainBody(replay);
  Writer header;
  header.bytes().append(kMagic, sizeof kMagic);
  header.u32(kFormatVersion);
  std::string out = std::move(header.bytes());
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (!context) throw std::runtime_error("zstd: no memory for a compression context");
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kLevel);
  // Makes zstd add a checksum of the content, which lets the decompression in decode notice
  // altered data.
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  // Sized for the worst case so that zstd can write straight behind the header; the string is cut
  // to the real length afterwards.
  out.resize(kHeaderSize + ZSTD_compressBound(plain.size()));
  const std::size_t packed =
      ZSTD_compress2(context, out.data() + kHeaderSize, out.size() - kHeaderSize, plain.data(), plain.size());
  // Freed before the result is checked, so that the throw below does not leak the context.
  ZSTD_freeCCtx(context);
  // The bound always fits; a failure here is a broken zstd, not a bad input.
  if (ZSTD_isError(packed)) throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(packed));
  out.resize(kHeaderSize + packed);
  return out;
}

// Checks the cheap things first: length and magic, then version, then claimed size, and only then
// unpacks and parses. error is written only on failure.
std::optional<Replay> decode(std::string_view bytes, std::string& error, const DecodeLimits& limits) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a replay file";
    return std::nullopt;
  }
  Reader header(bytes.substr(sizeof kMagic, 4));
  const std::uint32_t version = header.u32();
  if (version != kFormatVersion) {
    error = "the replay is stored in format " + std::to_string(version) + "; this app reads format " +
            std::to_string(kFormatVersion);
    return std::nullopt;
  }
  const std::string_view packed = bytes.substr(kHeaderSize);
  // Reads the unpacked size from the zstd frame's header without unpacking, so the limit applies
  // before the memory is taken. encode compresses in one call, which records that size; a frame
  // without it is refused.
  const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) {
    error = "the replay's compressed data is damaged";
    return std::nullopt;
  }
  if (size > limits.maxPlainBytes) {
    error = "the replay unpacks to " + std::to_string(size) + " bytes, more than the " +
            std::to_string(limits.maxPlainBytes) + " a run may";
    return std::nullopt;
  }
  std::string plain(static_cast<std::size_t>(size), '\0');
  const std::size_t unpacked = ZSTD_decompress(plain.data(), plain.size(), packed.data(), packed.size());
  // The buffer has exactly the claimed size, so a shorter result means the header and the data
  // disagree.
  if (ZSTD_isError(unpacked) || unpacked != plain.size()) {
    error = std::string("the replay's compressed data is damaged or cut short (") +
            (ZSTD_isError(unpacked) ? ZSTD_getErrorName(unpacked) : "too short") + ")";
    return std::nullopt;
  }
  try {
    return readBody(plain, limits.maxFrames);
  } catch (const std::exception& damage) {
    error = damage.what();
    return std::nullopt;
  }
}

}  // namespace engine::replay
