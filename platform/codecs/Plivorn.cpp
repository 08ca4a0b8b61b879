/*
 * Implements the Plivorn calls on top of the decoding core: conversion into a WAV (of one file, or
 * of a playlist's files for an "@" source), the file information block, the duration of MPEG audio
 * files, and the check for FFmpeg's WMA decoders. Every outcome of the core is a DecodeStatus,
 * which plivornCode turns into the caller's result code. ConvertWmaFileIntoWave also derives the
 * final state word from that code.
 */
#include "platform/codecs/Plivorn.h"

#include "platform/base/Rounding.h"
#include "platform/codecs/Playlist.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::codecs {

namespace {

// The name the WMA export lists give the encoder of the same codec, so a file's own encoder can be
// picked there by name; other codecs go by FFmpeg's name for them.
QString codecName(const AudioFileInfo& file)
{
    // Only the two WMA codecs are renamed. Any other codec shows FFmpeg's long name, or its short
    // name when the long one is empty.
    if (file.codec == QLatin1String("wmav1"))
        return QStringLiteral("WMA Version 1");
    if (file.codec == QLatin1String("wmav2"))
        return QStringLiteral("WMA Version 2");
    return file.codecLongName.isEmpty() ? file.codec : file.codecLongName;
}

QString channelText(int channels)
{
    if (channels == 1)
        return QStringLiteral("mono");
    if (channels == 2)
        return QStringLiteral("stereo");
    return QStringLiteral("%1 channels").arg(channels);
}

} // namespace

int plivornCode(DecodeStatus status)
{
    switch (status) {
    case DecodeStatus::Ok: return PlivornCode::Ok;
    case DecodeStatus::CannotOpen: return PlivornCode::CannotOpenInput;
    case DecodeStatus::NotAudio:
    case DecodeStatus::Corrupt: return PlivornCode::NotAudio;
    case DecodeStatus::NoDecoder:
    case DecodeStatus::DecoderFailed:
    case DecodeStatus::UnsupportedTarget: return PlivornCode::NoDecoder;
    case DecodeStatus::SameFile:
    case DecodeStatus::CannotCreate:
    case DecodeStatus::HeaderFailed: return PlivornCode::CannotCreateOutput;
    case DecodeStatus::WriteFailed:
    case DecodeStatus::CommitFailed: return PlivornCode::WriteFailed;
    case DecodeStatus::NoSpace: return PlivornCode::NoSpace;
    case DecodeStatus::TooLarge: return PlivornCode::TooLarge;
    case DecodeStatus::OutOfMemory: return PlivornCode::OutOfMemory;
    case DecodeStatus::Cancelled: return PlivornCode::Cancelled;
    }
    // Reached only for a value outside the enumerators listed above.
    return PlivornCode::NotAudio;
}

void copyTextField(const QString& text, char* field, std::size_t size)
{
    if (size == 0)
        return;
    const QByteArray bytes = text.toUtf8();
    // Leaves room for the ending zero byte: a field of size n takes at most n - 1 bytes of text.
    std::size_t length = std::min<std::size_t>(std::size_t(bytes.size()), size - 1);
    // Never end inside a character: step back over continuation bytes to the start of the cut one.
    if (length < std::size_t(bytes.size()))
        while (length > 0 && (uint8_t(bytes[qsizetype(length)]) & 0xC0) == 0x80)
            --length;
    // For "é" (bytes C3 A9) in a 2-byte field, length starts at 1. Byte 1 is a continuation byte,
    // so length drops to 0 and the field ends up all zero.
    std::memcpy(field, bytes.constData(), length);
    // Zeroes every byte after the text, not just one, so the whole field is defined.
    std::memset(field + length, 0, size - length);
}

int Plivorn::ConvertWmaFileIntoWave(const QString& source, const QString& target, const std::atomic<int32_t>* cancel,
                                    std::atomic<int32_t>* progress, std::atomic<int32_t>* state,
                                    const DecodeEnvironment& environment)
{
    // Checked before anything else, so with a missing word no decoding starts and *state keeps
    // whatever the caller put there.
    if (!cancel || !progress || !state)
        return PlivornCode::MissingWord;
    DecodeRequest request;
    request.cancelled = [cancel] { return cancel->load(std::memory_order_relaxed) != 0; };
    request.progress = [progress](int percent) { progress->store(percent, std::memory_order_relaxed); };
    DecodeOutcome outcome;
    if (isPlaylistSource(source)) {
        const Playlist list = readPlaylist(source.mid(1));
        // A playlist that cannot be read or that names a missing file becomes CannotOpen (code 1).
        // An empty one, one with too many entries, or one with a refused entry becomes NotAudio
        // (code 2). Only an Ok playlist is decoded, and its result replaces this outcome.
        outcome.status = list.status == Playlist::Status::Ok ? DecodeStatus::Ok
                         : list.status == Playlist::Status::CannotRead || list.status == Playlist::Status::EntryMissing
                             ? DecodeStatus::CannotOpen
                             : DecodeStatus::NotAudio;
        if (list.status == Playlist::Status::Ok)
            outcome = decodeAllToWave(list.files, target, request, environment);
    } else {
        outcome = decodeToWave(source, target, request, environment);
    }
    const int code = plivornCode(outcome.status);
    // Stored last and with release ordering, so a caller that loads the state with acquire also
    // sees the final progress written before it.
    state->store(code == PlivornCode::Ok ? PlivornState::Finished
                 : code == PlivornCode::Cancelled ? PlivornState::Cancelled
                                             : PlivornState::Failed,
                 std::memory_order_release);
    return code;
}

int Plivorn::GetFileInfo(const QString& fileName, WmaFileInfo* info)
{
    if (!info)
        return PlivornCode::MissingWord;
    *info = {};
    // The name is copied before the open, so it stays in the block even when the open fails.
    copyTextField(fileName, info->fileName, sizeof info->fileName);
    AudioDecoder decoder;
    const DecodeStatus status = decoder.open(fileName);
    if (status != DecodeStatus::Ok)
        return plivornCode(status);
    const AudioFileInfo& file = decoder.info();
    // A bit rate above what 32 bits hold is clamped rather than wrapped.
    info->bitRate = uint32_t(std::min<int64_t>(file.bitRate, UINT32_MAX));
    info->channels = file.channels;
    info->bitsPerSample = 16;
    // A negative duration (not known) gives 0. Otherwise microseconds become milliseconds through
    // divRoundHalfEven.
    info->durationMs = file.durationUs < 0 ? 0 : uint64_t(divRoundHalfEven(file.durationUs, 1000));
    info->samplesPerSec = file.samplesPerSec;
    copyTextField(codecName(file), info->codecName, sizeof info->codecName);
    // At 128000 bit/s, 44100 Hz and 2 channels this gives "128 kbit/s, 44100 Hz, stereo".
    copyTextField(QStringLiteral("%1 kbit/s, %2 Hz, %3")
                      .arg(divRoundHalfEven(file.bitRate, 1000))
                      .arg(file.samplesPerSec)
                      .arg(channelText(file.channels)),
                  info->formatName, sizeof info->formatName);
    return PlivornCode::Ok;
}

uint32_t Plivorn::GetMP3FileDuration(const QString& fileName)
{
    AudioDecoder decoder;
    if (decoder.open(fileName) != DecodeStatus::Ok)
        return 0;
    const QString codec = decoder.info().codec;
    if (codec != QLatin1String("mp3") && codec != QLatin1String("mp2") && codec != QLatin1String("mp1"))
        return 0;
    int64_t frames = 0;
    if (decoder.countFrames(frames) != DecodeStatus::Ok)
        return 0;
    // Frames divided by the sample rate, in milliseconds: 441000 frames at 44100 Hz give 10000. A
    // result past 32 bits is clamped.
    return uint32_t(std::min<int64_t>(divRoundHalfEven(frames * 1000, decoder.info().samplesPerSec), UINT32_MAX));
}

bool Plivorn::IsWmaDecoderFound()
{
    return avcodec_find_decoder(AV_CODEC_ID_WMAV1) != nullptr && avcodec_find_decoder(AV_CODEC_ID_WMAV2) != nullptr;
}

} // namespace platform::codecs
