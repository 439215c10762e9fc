#include "tasks/MediaInfoDll.h"

#include <locale.h>

#include <string>

namespace mediainfo {

bool Open(void* handle, const QString& path) {
    // Qt names files in UTF-8 whatever the locale says, while the library turns the wide path back
    // into bytes with the C library's character set: under the POSIX locale, or any other that is
    // not UTF-8, a name outside ASCII would miss its file. So the library converts under UTF-8, for
    // this thread and this call only; the rest of the C locale keeps numbers written with a point.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    const std::wstring file = path.toStdWString();
    const locale_t previous = utf8 ? uselocale(utf8) : locale_t(nullptr);
    const bool opened = MediaInfo_Open(handle, file.c_str()) != 0;
    if (utf8)
        uselocale(previous);
    return opened;
}

QString GetText(void* handle, int stream, std::size_t number, const wchar_t* parameter) {
    const wchar_t* value = MediaInfo_Get(handle, stream, number, parameter, InfoText, InfoName);
    return value ? QString::fromWCharArray(value) : QString();
}

} // namespace mediainfo
