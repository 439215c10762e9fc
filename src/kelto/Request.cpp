/*
 * Maps the output path's extension to a row of the container table, and derives from that row and
 * the options the muxer and sound encoder a join writes with. checkRequest uses the same lookups
 * to reject a request before any input is probed. It rejects an unwritable extension, an unknown
 * codec, a copy with no reference into a container whose row lists no copied video, and codecs the
 * container refuses; conversions skip that last check.
 */
#include "kelto/Request.h"

#include "kelto/Codecs.h"
#include "protocol/CopyForms.h"

#include <algorithm>
#include <vector>

namespace kelto {

namespace {

// ".avi, .mpg or .mp4"
std::string extensionList(const std::vector<std::string_view>& extensions) {
    // Three entries give ".avi, .mpg or .mp4", two give ".avi or .mpg", and one gives just ".avi".
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i)
        list += (i == 0                       ? ""
                 : i + 1 == extensions.size() ? " or "
                                              : ", ") +
                std::string(".") + std::string(extensions[i]);
    return list;
}

} // namespace

std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path component counts, so a dot in a folder name is ignored. A name whose only
    // dot comes first, such as ".mp4", has no extension.
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

const containers::Container* containerOf(const Options& options) {
    return containers::find(extensionOf(options.output));
}

std::string muxerOf(const Options& options) {
    const containers::Container* container = containerOf(options);
    if (!container)
        return {};
    // DVD's flavour of the program stream sizes its buffers for MPEG-2's bitrates.
    return container->muxer == "mpeg" && options.videoCodec == "mpeg2video" ? "vob" : std::string(container->muxer);
}

std::string soundCodecName(const Options& options) {
    switch (options.audio) {
    case AudioEncoder::Mp3Lame:
        return "libmp3lame";
    case AudioEncoder::Pcm: {
        // The program stream carries uncompressed sound big-endian only.
        const containers::Container* output = containers::find(extensionOf(options.output));
        return output && output->muxer == "mpeg" ? "pcm_s16be" : "pcm_s16le";
    }
    case AudioEncoder::Lavc:
        return options.audioCodec;
    // No sound and copied sound have no encoder to name.
    case AudioEncoder::None:
    case AudioEncoder::Copy:
        break;
    }
    return {};
}

std::string checkRequest(const Options& options) {
    const std::string extension = extensionOf(options.output);
    const containers::Container* output = containers::find(extension);
    if (!output) {
        std::vector<std::string_view> written;
        // The message lists every extension in the container table.
        for (const containers::Container& container : containers::Table)
            written.push_back(container.extension);
        return "cannot write a file named '" + options.output + "': the name must end in " + extensionList(written);
    }
    if (!options.videoCodec.empty() && !profileVideoCodec(options.videoCodec))
        return "unknown video codec '" + options.videoCodec + "'";
    if (options.videoCopy) {
        // A copy writes the clips' own codecs; whether the container takes them is known once the
        // clips are probed.
        if (options.reference.empty() && output->copiedVideo.empty())
            return "cannot copy streams into a ." + extension + " file: copying writes " +
                   extensionList(copy_forms::writtenExtensions());
        return {};
    }
    const std::string sound = soundCodecName(options);
    // Skipped when no sound is written, since the name is then empty.
    if (options.audio != AudioEncoder::None && !profileSoundCodec(sound))
        return "unknown sound codec '" + sound + "'";
    // A conversion writes an intermediate of a container that holds its codecs, whatever its name.
    if (converts(options))
        return {};
    // Both the video codec and the sound encoder are looked up in the container's refused list.
    // The message names whichever matches first, video before sound.
    for (const std::string& codec : {options.videoCodec, sound})
        if (containers::listed(output->refused, codec))
            return "a ." + extension + " file cannot hold " + codec + " " +
                   (codec == options.videoCodec ? "video" : "sound");
    return {};
}

} // namespace kelto
