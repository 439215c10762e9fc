#include "tasks/MediaInfoDll.h"

namespace mediainfo {

QString GetText(void* handle, int stream, std::size_t number, const wchar_t* parameter) {
    const wchar_t* value = MediaInfo_Get(handle, stream, number, parameter, InfoText, InfoName);
    return value ? QString::fromWCharArray(value) : QString();
}

} // namespace mediainfo
