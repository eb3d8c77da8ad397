/*
 * Turns the fault codes of a list import, and those of the playlist reader beneath it, into the
 * Chinese sentences shown to the user. problemText is the entry point: listText picks the sentence
 * by kind and problemText puts the line in front. listText passes file faults to fileText and the
 * reader's own problems to readerText. Nothing is kept between calls. What number, total and
 * detail mean depends on the kind, so a sentence and the code that fills in its problem must
 * change together.
 */
#include "userlists/listwords.h"

#include "net/modulewords.h"

namespace userlists {
namespace {

// Words for the reader's problem without its line, which the callers add. The switch has no
// default, so a kind with no case here gives an empty string.
QString readerText(const playlists::Problem &problem)
{
    using Kind = playlists::Problem::Kind;
    switch (problem.kind) {
    case Kind::InfoWithoutAddress:
        return QStringLiteral("#EXTINF 后面没有地址");
    case Kind::InfoWithoutTitle:
        return QStringLiteral("#EXTINF 的逗号后面没有标题");
    case Kind::NotKeyValue:
        return QStringLiteral("不是“键=值”的一行");
    case Kind::UnknownKey:
        return QStringLiteral("不认识的键“%1”").arg(problem.detail);
    case Kind::TitleWithoutFile:
        // One arg fills both places, since it replaces every occurrence of the lowest marker:
        // number 3 gives "Title3 没有对应的 File3".
        return QStringLiteral("Title%1 没有对应的 File%1").arg(problem.number);
    case Kind::TrackWithoutLocation:
        return QStringLiteral("一个没有 <location> 的曲目");
    case Kind::NotUtf8:
        return QStringLiteral("不是 UTF-8 的字节已被替换");
    case Kind::NoFormat:
        return QStringLiteral("不是播放列表（M3U、XSPF、PLS 或 ASX）");
    case Kind::WrongRoot:
        // Both values go in by one arg call, which substitutes in a single pass; with two chained
        // calls, a "%2" within detail would be taken for a marker.
        return QStringLiteral("根元素是 <%1>，不是 <%2>").arg(problem.detail, problem.expected);
    case Kind::NoRoot:
        return QStringLiteral("没有 <%1> 元素").arg(problem.expected);
    case Kind::NoReference:
        return QStringLiteral("里面没有 <REF>");
    case Kind::NoPlaylistSection:
        return QStringLiteral("没有 [playlist] 一节");
    case Kind::DocumentType:
        return QStringLiteral("含有文档类型声明，播放列表用不到，已拒绝");
    case Kind::TooDeep:
        return QStringLiteral("元素嵌套超过 %1 层").arg(problem.number);
    case Kind::XmlError:
        return QStringLiteral("XML 格式错误（%1）").arg(problem.detail);
    }
    return {};
}

// Lines count from 1; zero or less means that no line is known, and the text stays as it is. The
// text is filled in last, so a percent sign in it is not read as a marker.
QString withLine(int line, const QString &text)
{
    return line > 0 ? QStringLiteral("第 %1 行：%2").arg(line).arg(text) : text;
}

QString fileText(const ListProblem &problem)
{
    using Fault = ListProblem::FileFault;
    switch (problem.file) {
    case Fault::Folder:
        return QStringLiteral("这是一个文件夹，不是文件");
    case Fault::NotRegular:
        return QStringLiteral("不是普通文件");
    case Fault::TooLarge:
        // number is in bytes here; the shift by 20 gives whole MiB, so 268435456 reads as 256.
        return QStringLiteral("文件太大（超过 %1 MiB）").arg(problem.number >> 20);
    case Fault::System:
    // These leave the switch for the general sentence below, which gives the detail as the reason.
    case Fault::None:
        break;
    }
    return QStringLiteral("无法读取文件（%1）").arg(problem.detail);
}

// `skipped` is looked at for NoneUsable alone; the other kinds take their words from the problem
// itself.
QString listText(const ListProblem &problem, const std::vector<ListProblem> &skipped)
{
    using Kind = ListProblem::Kind;
    switch (problem.kind) {
    case Kind::NameMissing:
        return QStringLiteral("列表需要一个名字");
    case Kind::NameTooLong:
        return QStringLiteral("列表的名字最多 %1 个字符").arg(problem.number);
    case Kind::NameControl:
        return QStringLiteral("列表的名字不能含有控制字符");
    case Kind::NameBlank:
        return QStringLiteral("列表的名字不能以空格开头或结尾");
    case Kind::NameTaken:
        return QStringLiteral("已经有名为“%1”的列表").arg(problem.detail);
    case Kind::NoSuchList:
        return QStringLiteral("没有名为“%1”的列表").arg(problem.detail);
    case Kind::NotFetchable:
        return QStringLiteral("只能从 http 和 https 地址获取");
    case Kind::NoSuchFile:
        return QStringLiteral("没有这个文件");
    case Kind::FileGone:
        return QStringLiteral("它的文件已经不在了");
    case Kind::FileUnreadable:
        return fileText(problem);
    case Kind::HttpStatus:
        return QStringLiteral("服务器回答 %1").arg(problem.number);
    case Kind::HostNotFound:
        return QStringLiteral("找不到服务器的名字");
    case Kind::Refused:
        return QStringLiteral("服务器拒绝连接");
    case Kind::ConnectionFailed:
        return QStringLiteral("连接失败");
    case Kind::TimedOut:
        return QStringLiteral("%1 秒内没有完整的回答").arg(problem.number);
    case Kind::CutShort:
        return QStringLiteral("回答不完整");
    case Kind::TwoLengths:
        return QStringLiteral("服务器给出了两个不同的长度");
    case Kind::TooManyRedirects:
        return QStringLiteral("转向次数太多");
    case Kind::InsecureRedirect:
        return QStringLiteral("服务器把 https 地址转向了不加密的 http 地址，已拒绝");
    case Kind::HttpModule:
        return QStringLiteral("程序的 HTTP 模块无法使用（%1）").arg(net::moduleProblemText(problem.module));
    case Kind::TransferFailed:
        return QStringLiteral("传输失败");
    case Kind::Empty:
        return QStringLiteral("它是空的");
    case Kind::TooLarge:
        return QStringLiteral("它太大了（超过 %1 MiB）").arg(problem.number >> 20);
    case Kind::Binary:
        return QStringLiteral("这是二进制文件，不是播放列表");
    case Kind::WebPage:
        return QStringLiteral("这是网页（HTML），不是播放列表");
    case Kind::NoFormat:
        return QStringLiteral("这不是播放列表（M3U、XSPF、PLS 或 ASX）");
    case Kind::Unusable:
        // The reader's problem may be absent, so it is tested before use. Its own line goes inside
        // the sentence, after the colon, apart from the line that problemText may put before the
        // whole.
        return QStringLiteral("这个播放列表无法使用：")
               + (problem.reader ? withLine(problem.reader->line, readerText(*problem.reader)) : QString());
    case Kind::LinesNotEntries:
        // The markers stand in reverse order, but arg fills the lowest first: number 40 and total
        // 50 read "50 行中有 40 行".
        return QStringLiteral("它读起来不像播放列表：%2 行中有 %1 行没有可以打开的内容").arg(problem.number).arg(problem.total);
    case Kind::NoEntries:
        return QStringLiteral("里面没有条目");
    case Kind::NoneUsable:
        // The first skip stands as the example for the rest, with its line. problemText is called
        // without a skipped list, so the recursion ends there. The empty check is needed because
        // front() on an empty vector is undefined.
        return QStringLiteral("%1 个条目都无法打开（%2）")
            .arg(problem.total)
            .arg(skipped.empty() ? QString() : problemText(skipped.front()));
    case Kind::Shrank:
        // number is the count just read, total the count the list had before.
        return QStringLiteral("这次只读到 %1 个条目，原来有 %2 个，可能是服务器出了问题").arg(problem.number).arg(problem.total);
    case Kind::NotKept:
        return QStringLiteral("无法保存（%1）").arg(problem.detail);
    case Kind::NotRemoved:
        return QStringLiteral("无法删除它的文件（%1）").arg(problem.detail);
    case Kind::NotWritten:
        return QStringLiteral("无法写入文件（%1）").arg(problem.detail);
    case Kind::FromReader:
        // No withLine here, unlike Unusable: problemText puts this problem's line in front itself,
        // and a second one would repeat it.
        return problem.reader ? readerText(*problem.reader) : QString();
    case Kind::NoAddress:
        return QStringLiteral("没有地址");
    case Kind::DashAddress:
        return QStringLiteral("以“-”开头的地址，已拒绝");
    case Kind::ControlInAddress:
        return QStringLiteral("含有控制字符的地址，已拒绝");
    case Kind::SchemeWithoutAddress:
        return QStringLiteral("“%1:”后面没有“//”和地址").arg(problem.detail);
    case Kind::FileFromAddress:
        return QStringLiteral("来自网址的列表不能指向这台电脑上的文件");
    case Kind::BadFileAddress:
        return QStringLiteral("无法使用的 file: 地址");
    case Kind::NotAStreamScheme:
        return QStringLiteral("“%1:”不是播放器能打开的流").arg(problem.detail);
    case Kind::WindowsPath:
        return QStringLiteral("Windows 路径");
    case Kind::NotAStream:
        return QStringLiteral("“%1”不是流地址").arg(problem.detail);
    case Kind::NotMedia:
        return QStringLiteral("“%1”不是媒体文件或播放列表").arg(problem.detail);
    case Kind::AddressTooLong:
        return QStringLiteral("地址长于 %1 字节，已拒绝").arg(problem.number);
    case Kind::PastEntryCap:
        // number is the cap and total the count of entries left out, not the size of the list.
        return QStringLiteral("一个列表最多 %1 个条目，从这里起的 %2 个没有导入").arg(problem.number).arg(problem.total);
    }
    return {};
}

}  // namespace

QString problemText(const ListProblem &problem, const std::vector<ListProblem> &skipped)
{
    return withLine(problem.line, listText(problem, skipped));
}

}  // namespace userlists
