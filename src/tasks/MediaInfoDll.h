#pragma once

#include <QString>

#include <cstddef>

// The plain C functions of the MediaInfo library, declared here so that only the library itself is
// needed. On Linux the library's wide-character entry points take wchar_t texts.
extern "C" {
void* MediaInfo_New();
std::size_t MediaInfo_Open(void* handle, const wchar_t* file);
const wchar_t* MediaInfo_Get(void* handle, int streamKind, std::size_t streamNumber, const wchar_t* parameter,
                             int infoKind, int searchKind);
void MediaInfo_Close(void* handle);
void MediaInfo_Delete(void* handle);
}

namespace mediainfo {

// Stream kinds.
inline constexpr int StreamGeneral = 0;
inline constexpr int StreamVideo = 1;
// Kinds of info: the name (used as the kind of search) and the value as text.
inline constexpr int InfoName = 0;
inline constexpr int InfoText = 1;

// Opens the file at `path` with `handle`; true when the library could open it. Any name the file
// system holds reaches the library, whatever character set the environment's locale names.
bool Open(void* handle, const QString& path);

// The text value of `parameter` of stream `number` of kind `stream`, searched by name. The library
// hands back one buffer that its next call overwrites, so the text is copied at once.
QString GetText(void* handle, int stream, std::size_t number, const wchar_t* parameter);

} // namespace mediainfo
