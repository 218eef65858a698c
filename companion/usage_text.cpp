/*
 * Keeps the usage text as one literal with CR LF written into it, because a multi-line edit
 * control does not break at a lone LF.
 */
#include "companion/usage_text.h"

namespace tarvelo {

const std::string_view kLibraryUsageText =
    "-----------------------------------[易语言代码]-----------------------------------\r\n"
    ".版本 2\r\n"
    "\r\n"
    ".DLL命令 VF_取文件数据摘要, 文本型, \"VF.dll\", \"VF_GetFileMD5\"\r\n"
    "    .参数 lpFilePath, 文本型\r\n"
    "    .参数 dwBlockSize, 整数型, , 默认1MB。\r\n"
    "    .参数 out_dwFileSize, 整数型, 传址\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "其他语言的请自行转换。";

}  // namespace tarvelo
