/*
 * Turns a catalog::Problem into one Chinese message: its kind picks the sentence, and for the
 * favourites file its cause picks the wording put inside.
 */
#include "app/problemwords.h"

#include <QFileInfo>

namespace {

using Cause = catalog::Problem::Cause;

// What was wrong with the favourites file, as the start of a sentence.
QString habitsFileText(Cause cause)
{
    switch (cause) {
    case Cause::Unreadable:
        return QStringLiteral("收藏和最近打开的记录文件无法读取");
    case Cause::Newer:
        return QStringLiteral("收藏和最近打开的记录文件来自更新版本的 Kesmira");
    // Every other cause reads as damaged, so callers sort out causes this would misdescribe first.
    default:
        return QStringLiteral("收藏和最近打开的记录文件已损坏");
    }
}

QString writeText(const catalog::Problem &problem)
{
    switch (problem.cause) {
    case Cause::NotAFile:
        return QStringLiteral("不是普通文件");
    // Names the parent folder: for /a/b/c.json, /a/b.
    case Cause::NoFolder:
        return QStringLiteral("无法创建文件夹 %1").arg(QFileInfo(problem.path).absolutePath());
    default:
        return problem.detail;
    }
}

}  // namespace

QString problemText(const catalog::Problem &problem)
{
    using Kind = catalog::Problem::Kind;
    switch (problem.kind) {
    case Kind::ListSetAside:
        return QStringLiteral("一个保存的列表无法读取，已改名保存为：\n%1").arg(problem.path);
    case Kind::ListsUnreadable:
        return QStringLiteral("无法读取保存列表的文件夹 %1：我的列表暂时不显示任何列表。").arg(problem.path);
    case Kind::HabitsSetAside:
        // Both values go into one arg() call, so a path that itself contains %1 or %2 is not
        // substituted again.
        return QStringLiteral("%1，已改名保存为 %2。收藏和最近打开从空的列表开始。")
            .arg(habitsFileText(problem.cause), problem.path);
    case Kind::HabitsLeftAlone:
        // Tested before habitsFileText, whose default would call this file damaged.
        if (problem.cause == Cause::NotAFile)
            return QStringLiteral("收藏和最近打开的记录位置 %1 不是普通文件：本次的收藏和最近打开不会保存。")
                .arg(problem.path);
        return QStringLiteral("%1，也无法改名保存（%2）：本次的收藏和最近打开不会保存。")
            .arg(habitsFileText(problem.cause), problem.path);
    case Kind::HabitsNotKept:
        return QStringLiteral("收藏和最近打开无法保存到 %1（%2）：本次的改动只保留到退出。")
            .arg(problem.path, writeText(problem));
    }
    // Reached only by a kind without a case above; the result is then a null string.
    return {};
}
