/*
 * Flattens menu trees into lists of the entries a user can reach, each with its path of captions.
 * Both public walks share collect(), which goes depth first and drops hidden branches. The results
 * point into the entries walked, so those must outlive the list.
 */
#include "catalog/reachable.h"

#include "catalog/entryaction.h"

namespace catalog {
namespace {

// `ofChannel` describes the parent of `entries`; it is worked out afresh at each level, so only a
// channel's direct children carry it.
void collect(const std::vector<Entry> &entries, const QStringList &parentPath, std::vector<ReachableEntry> *out,
             bool ofChannel = false)
{
    for (const Entry &entry : entries) {
        // A hidden entry hides its whole submenu, whatever the children's flags.
        if (entry.hidden)
            continue;
        ReachableEntry reachable{&entry, parentPath + QStringList{entry.caption}, ofChannel};
        // Copied before the move below empties reachable.path, as the recursion still needs it.
        const QStringList path = reachable.path;
        out->push_back(std::move(reachable));
        collect(entry.children, path, out, entry.action == ActionKind::Sources);
    }
}

}  // namespace

const std::vector<CategoryMenu> &categoryMenus()
{
    // This order is also the order of the categories in reachableEntries().
    static const std::vector<CategoryMenu> menus = {
        {"SmartNetXpButton1", "Form3", "nettvtv", "网络电视"},
        {"SmartNetXpButton2", "Form1", "huayumovie", "华语影视"},
        {"SmartNetXpButton3", "Form1", "oumeimovie", "欧美大片"},
        {"SmartNetXpButton4", "Form1", "rihanmovie", "日韩电影"},
        {"SmartNetXpButton5", "Form1", "donghuamovie", "动画片"},
        {"SmartNetXpButton7", "Form3", "lianxuform30", "连续剧"},
        {"SmartNetXpButton8", "Form1", "helpmovie", "帮助"},
        {"SmartNetXpButton9", "Form1", "othermovie", "其他电影"},
        {"SmartNetXpButton11", "Form1", "tvmovie", "免费观看"},
    };
    return menus;
}

ActionKind ReachableEntry::action() const
{
    // A Stream entry with children yields None, while a channel with children still yields
    // Sources.
    return entry->children.empty() || entry->action == ActionKind::Sources ? entry->action : ActionKind::None;
}

bool ReachableEntry::opensTarget() const
{
    // A channel passes the first test but still gives false, since Sources is not a target action.
    return action() != ActionKind::None && catalog::opensTarget(*entry);
}

std::vector<ReachableEntry> reachableEntries(const Catalog &catalog)
{
    std::vector<ReachableEntry> entries;
    for (const CategoryMenu &category : categoryMenus()) {
        const Carrier *carrier = catalog.carrier(QLatin1String(category.carrier));
        if (!carrier)
            continue;
        for (const Entry &menu : carrier->menus) {
            // The walk starts at the menu's children, so the path opens with the button's caption
            // and the menu itself is not listed.
            if (menu.name == QLatin1String(category.menu))
                collect(menu.children, {QString::fromUtf8(category.caption)}, &entries);
        }
    }
    return entries;
}

std::vector<ReachableEntry> reachableFrom(const Entry &top, const QString &category)
{
    if (top.hidden)
        return {};
    // Two captions give the top entry depth 0; a child's path has three, giving depth 1.
    const QStringList path{category, top.caption};
    std::vector<ReachableEntry> reachable{{&top, path}};
    collect(top.children, path, &reachable);
    return reachable;
}

QString joinedMenuPath(const QStringList &path)
{
    return path.join(QStringLiteral(" › "));
}

}  // namespace catalog
