/*
 * Reads WAV, AIFF and FLAC files and writes WAV or FLAC through libsndfile, passing samples as
 * interleaved doubles. For integer PCM both sides turn off the library's own normalization and
 * scale by a power of two taken from the bit depth, so a factor applied on reading is undone
 * exactly on writing at the same depth. A writer goes through Open, Write and Commit: samples land
 * in a temporary file, Commit renames it onto the output path, and a writer destroyed before that
 * removes it.
 */
#include "tools/render/AudioFile.h"

#include "tools/render/DeclaredLength.h"
#include "tools/render/PendingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tidewell {

namespace {

// Lowers ASCII letters only and asks no locale, so the other bytes of a UTF-8 path pass unchanged.
std::string Lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Bits of an integer PCM sample format, or 0 for anything else.
int IntegerBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

} // namespace

OutputKind OutputKindForPath(const std::string& path) {
    const std::string lowered = Lowered(path);
    if (EndsWith(lowered, ".wav")) {
        return OutputKind::kWav;
    }
    if (EndsWith(lowered, ".flac")) {
        return OutputKind::kFlac;
    }
    return OutputKind::kUnsupported;
}

AudioFileReader::~AudioFileReader() {
    if (file != nullptr) {
        sf_close(file);
    }
}

bool AudioFileReader::Open(const std::string& filePath, std::string& error) {
    path = filePath;
    struct stat status {};
    // Checked before libsndfile sees the path, so that a missing file or a folder gets a plain
    // system message instead of a format error.
    if (::stat(filePath.c_str(), &status) != 0) {
        error = "cannot read '" + filePath + "': " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = "cannot read '" + filePath + "': it is a folder";
        return false;
    }
    // libsndfile wants the format field zero when it opens a file for reading, so the structure is
    // cleared first.
    info = SF_INFO{};
    file = sf_open(filePath.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read '" + filePath + "' as audio: " + sf_strerror(nullptr);
        return false;
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    // WAVEX is a major type of its own in libsndfile and has to be listed beside WAV. A refusal
    // from here on leaves the file open; the destructor closes it.
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_AIFF &&
        major != SF_FORMAT_FLAC) {
        error = "'" + filePath + "' is not a WAV, AIFF or FLAC file";
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = "'" + filePath + "' has " + std::to_string(info.channels) +
                " channels; only mono and stereo files can be rendered";
        return false;
    }
    if (info.samplerate <= 0) {
        error = "'" + filePath + "' has no valid sample rate";
        return false;
    }
    // DeclaredFrameCount gives -1 when the header has no usable length; the maximum then falls
    // back to the library's count, so the promise is never below Frames().
    promisedFrames = std::max(DeclaredFrameCount(filePath), Frames());
    framesRead = 0;
    const int bits = IntegerBits(info.format);
    if (bits > 0) {
        // Raw integers, scaled here by an exact power of two.
        sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // 16 bits give 2^-15: raw -32768 becomes -1.0 and 16384 becomes 0.5, with no rounding in a
        // double.
        scale = std::ldexp(1.0, -(bits - 1));
    }
    return true;
}

std::int64_t AudioFileReader::Read(double* interleaved, std::int64_t frames, std::string& error) {
    const sf_count_t got = sf_readf_double(file, interleaved, static_cast<sf_count_t>(frames));
    // Fewer frames than asked for is normal at the end of the file; it counts as a failure only
    // when the library also reports an error.
    if (got < 0 || (got < frames && sf_error(file) != SF_ERR_NO_ERROR)) {
        error = "reading '" + path + "' failed: " + sf_strerror(file);
        return -1;
    }
    framesRead += got;
    if (scale != 1.0) {
        const std::int64_t count = static_cast<std::int64_t>(got) * info.channels;
        for (std::int64_t i = 0; i < count; ++i) {
            interleaved[i] *= scale;
        }
    }
    return static_cast<std::int64_t>(got);
}

int AudioFileWriter::OutputFormat(OutputKind kind, int inputFormat) {
    const int subtype = inputFormat & SF_FORMAT_SUBMASK;
    if (kind == OutputKind::kFlac) {
        // 32-bit, floating-point and unsigned 8-bit input all become 24-bit FLAC.
        const bool kept = subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_16 ||
                          subtype == SF_FORMAT_PCM_24;
        return SF_FORMAT_FLAC | (kept ? subtype : SF_FORMAT_PCM_24);
    }
    const bool kept = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_16 ||
                      subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32 ||
                      subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    if (subtype == SF_FORMAT_PCM_S8) {
        return SF_FORMAT_WAV | SF_FORMAT_PCM_U8; // WAV stores 8-bit samples unsigned
    }
    return SF_FORMAT_WAV | (kept ? subtype : SF_FORMAT_FLOAT);
}

AudioFileWriter::~AudioFileWriter() {
    Discard();
}

// Leaves both members empty, so a second call does nothing; after a successful Commit the
// destructor's call finds nothing to remove.
void AudioFileWriter::Discard() {
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    if (!tempPath.empty()) {
        RemoveTempFile(tempPath);
        tempPath.clear();
    }
}

bool AudioFileWriter::Open(const std::string& path, int channelCount, int sampleRate,
                           int inputFormat, std::string& error) {
    Discard();
    const OutputKind kind = OutputKindForPath(path);
    if (kind == OutputKind::kUnsupported) {
        error = "the output '" + path + "' must end in .wav or .flac";
        return false;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channelCount;
    info.format = OutputFormat(kind, inputFormat);
    if (!sf_format_check(&info)) {
        error = "cannot write this sample format to '" + path + "'";
        return false;
    }
    // Created only after the extension and format checks, so a refused output leaves no temporary
    // file.
    const int fd = CreateTempFileNextTo(path, tempPath, error);
    if (fd < 0) {
        return false;
    }
    // SF_TRUE hands the descriptor to the library: sf_close closes it too.
    file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        ::close(fd);
        Discard();
        return false;
    }
    finalPath = path;
    channels = channelCount;
    // Taken from the chosen output format, not the input's: 32-bit input written to FLAC gives 24
    // here.
    bits = IntegerBits(info.format);
    integer = bits > 0;
    if (integer) {
        sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // For 16 bits the scale is 32768 and the range -32768 to 32767, so a sample of exactly 1.0
        // is one step too high and gets clipped.
        scale = std::ldexp(1.0, bits - 1);
        low = -scale;
        high = scale - 1.0;
    }
    clipped = 0;
    return true;
}

bool AudioFileWriter::Write(const double* interleaved, std::int64_t frames, std::string& error) {
    const double* samples = interleaved;
    if (integer) {
        const auto count = static_cast<size_t>(frames * channels);
        scratch.resize(count);
        for (size_t i = 0; i < count; ++i) {
            double value = std::nearbyint(interleaved[i] * scale);
            // NaN fails both range comparisons below and would reach the file, so it is turned
            // into silence first.
            if (std::isnan(value)) {
                value = 0.0;
            }
            // The range is tested after rounding: at 16 bits 0.99999 scales to about 32767.67,
            // rounds to 32768 and is counted as clipped. Each channel's sample counts separately.
            if (value < low || value > high) {
                value = std::clamp(value, low, high);
                ++clipped;
            }
            scratch[i] = value;
        }
        samples = scratch.data();
    }
    const sf_count_t written = sf_writef_double(file, samples, static_cast<sf_count_t>(frames));
    if (written != static_cast<sf_count_t>(frames)) {
        error = "writing '" + finalPath + "' failed: " + sf_strerror(file);
        return false;
    }
    return true;
}

double AudioFileWriter::SilenceLimit() const {
    constexpr int kFinestBits = 24;
    // Depends on Open having set the bit depth. 16 bits give 2^-16, which Write scales to 0.5 and
    // rounds to 0.
    const int step = integer ? std::min(bits, kFinestBits) : kFinestBits;
    // Integer samples are rounded to the nearest step, ties to even: half a step becomes 0.
    return std::ldexp(0.5, -(step - 1));
}

bool AudioFileWriter::Commit(std::string& error) {
    if (file == nullptr) {
        error = "no output file is open";
        return false;
    }
    sf_write_sync(file);
    const int closed = sf_close(file);
    // sf_close has released the handle even when it reports an error; clearing the pointer keeps
    // Discard from closing it twice.
    file = nullptr;
    if (closed != 0) {
        error = "finishing '" + finalPath + "' failed: " + sf_error_number(closed);
        Discard();
        return false;
    }
    const std::string temp = tempPath;
    // MoveIntoPlace removes the temporary file itself on failure, so the writer gives up its claim
    // before the call.
    tempPath.clear();
    return MoveIntoPlace(temp, finalPath, error);
}

} // namespace tidewell
