#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

namespace tidewell {

// Reading and writing the audio files tidewell-render works on, through libsndfile.
// Samples are interleaved doubles in -1..1. Integer PCM is scaled by powers of two both ways,
// so a file written from samples read unchanged is bit for bit the same.

enum class OutputKind { kWav, kFlac, kUnsupported };

// By the path's extension, ignoring case.
OutputKind OutputKindForPath(const std::string& path);

class AudioFileReader {
public:
    AudioFileReader() = default;
    ~AudioFileReader();

    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens a WAV, AIFF or FLAC file of one or two channels; false with a message otherwise.
    bool Open(const std::string& path, std::string& error);

    int Channels() const { return info.channels; }
    int SampleRate() const { return info.samplerate; }
    std::int64_t Frames() const { return static_cast<std::int64_t>(info.frames); }
    // The frames the file's header promises: more than it holds when the file was cut short.
    std::int64_t PromisedFrames() const { return promisedFrames; }
    std::int64_t FramesRead() const { return framesRead; }
    int Format() const { return info.format; }

    // Reads up to frames frames into interleaved; returns the frames read (0 at the end),
    // or -1 with a message after a read error.
    std::int64_t Read(double* interleaved, std::int64_t frames, std::string& error);

private:
    SNDFILE* file = nullptr;
    SF_INFO info{};
    double scale = 1.0; // from raw integers to -1..1
    std::string path;
    std::int64_t promisedFrames = 0;
    std::int64_t framesRead = 0;
};

// Writes to a temporary file in the output's folder and renames it onto the output path in
// Commit; when Commit is not reached (or fails), the temporary file is removed, so a failed
// render never leaves a file that looks finished.
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();

    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // The output format follows the path's extension; the sample format follows
    // inputFormat (an SF_FORMAT_* of the input) where the container allows it.
    bool Open(const std::string& path, int channels, int sampleRate, int inputFormat,
              std::string& error);

    bool Write(const double* interleaved, std::int64_t frames, std::string& error);

    // Closes the file and moves it into place.
    bool Commit(std::string& error);

    // The largest magnitude that counts as silence in this file: what its integer samples store
    // as 0 (half a step). A finer format (32-bit integers, floating point) counts as 24-bit,
    // the finest step a converter delivers: below -150 dBFS.
    double SilenceLimit() const;

    // Samples that were limited to full scale when written to integer PCM.
    std::int64_t ClippedSamples() const { return clipped; }

    // The sample format chosen for an output kind and input format.
    static int OutputFormat(OutputKind kind, int inputFormat);

private:
    void Discard();

    SNDFILE* file = nullptr;
    std::string finalPath;
    std::string tempPath;
    int channels = 0;
    double scale = 1.0; // from -1..1 to raw integers
    double low = -1.0, high = 1.0;
    bool integer = false;
    int bits = 0; // of the integer samples; 0 for floating point
    std::int64_t clipped = 0;
    std::vector<double> scratch;
};

} // namespace tidewell
