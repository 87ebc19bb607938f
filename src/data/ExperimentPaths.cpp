// Titles, sibling indexes, paths and look-up by path.
#include "data/ExperimentItem.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Null when the item has no parent and no topLevel is given; callers then treat the item as having
// no siblings.
const ItemList* siblingsOf(const TExperimentItem& item, const ItemList* topLevel) {
    return item.parent() ? &item.parent()->children() : topLevel;
}

} // namespace

// "12b - Au foil": the text before the first space or hyphen is "12b", its trailing letters are
// stripped, and "12" must pass tryParseInt. The rest must then start with " - " or "- ", which
// gives ID "12b" and caption "Au foil". "Au foil" fails because "Au" is letters only. Caption is
// filled with the whole title first, so every failure returns it.
bool TExperimentItem::parseTitle(std::string& ID, std::string& Caption) const {
    ID.clear();
    Caption = Title;
    const std::string_view title = Title;
    const std::size_t end = title.find_first_of(" -");
    if (end == std::string_view::npos)
        return false; // nothing follows the candidate
    const std::string_view candidate = title.substr(0, end);
    std::string_view number = candidate;
    while (!number.empty() && isLetter(number.back()))
        number.remove_suffix(1);
    int ignored = 0;
    if (number.empty() || !tryParseInt(number, ignored))
        return false;
    std::string_view rest = title.substr(end);
    if (rest.substr(0, 3) == " - ")
        rest.remove_prefix(3);
    else if (rest.substr(0, 2) == "- ")
        rest.remove_prefix(2);
    else
        return false;
    ID = std::string(candidate);
    Caption = trim(rest);
    return true;
}

std::string TExperimentItem::getTitleID() const {
    std::string id, caption;
    parseTitle(id, caption);
    return id;
}

std::string TExperimentItem::getTitleCaption() const {
    std::string id, caption;
    parseTitle(id, caption);
    return caption;
}

// Counts the siblings that have exactly this title and notes this item's 1-based rank among them:
// the second of three "Au" becomes "Au[2]", and the first becomes "Au[1]". An item that is absent
// from the list it is checked against keeps the bare title.
std::string TExperimentItem::getTitleArr(const ItemList* topLevel) const {
    const ItemList* siblings = siblingsOf(*this, topLevel);
    if (!siblings)
        return Title;
    int count = 0;
    int position = 0;
    for (const auto& s : *siblings) {
        if (s->Title == Title) {
            ++count;
            if (s.get() == this)
                position = count;
        }
    }
    if (count <= 1 || position == 0)
        return Title;
    return Title + "[" + std::to_string(position) + "]";
}

// The path stops before relativeFrom only if it is an ancestor; otherwise it runs to the top, e.g.
// "[A]\[B]\C".
std::string TExperimentItem::path(const TExperimentItem* relativeFrom, const ItemList* topLevel) const {
    std::string result = getTitleArr(topLevel);
    for (const TExperimentItem* p = parent(); p && p != relativeFrom; p = p->parent()) {
        std::string component = "[";
        component += p->getTitleArr(topLevel);
        component += "]\\";
        result.insert(0, component);
    }
    return result;
}

namespace {

// "T[3]" -> ("T", 3); anything else is the whole title and 1.
std::pair<std::string_view, int> titleAndNumber(std::string_view title) {
    // At most nine digits keeps stoi within int. "T[]" or a title without "[" counts as a whole
    // title. "T[0]" yields 0, which findItemByTitle never matches because its count starts at 1.
    if (title.size() >= 3 && title.back() == ']') {
        const std::size_t open = title.rfind('[');
        const std::string_view digits = open == std::string_view::npos
                                            ? std::string_view{}
                                            : title.substr(open + 1, title.size() - open - 2);
        bool allDigits = !digits.empty() && digits.size() <= 9;
        for (char c : digits)
            allDigits = allDigits && c >= '0' && c <= '9';
        if (allDigits)
            return {title.substr(0, open), std::stoi(std::string(digits))};
    }
    return {title, 1};
}

} // namespace

TExperimentItem* findItemByTitle(std::string_view title, const TExperimentItem* parent,
                                 const ItemList* topLevel) {
    const ItemList* list = parent ? &parent->children() : topLevel;
    if (!list)
        return nullptr;
    // Returns the nth item, counting from 1, whose Title equals the base; fewer matches give
    // nullptr.
    const auto [base, n] = titleAndNumber(title);
    int seen = 0;
    for (const auto& item : *list)
        if (item->Title == base && ++seen == n)
            return item.get();
    return nullptr;
}

TExperimentItem* findItemByTitle(std::string_view title, const std::vector<TExperimentItem*>& candidates) {
    const auto [base, n] = titleAndNumber(title);
    int seen = 0;
    for (TExperimentItem* item : candidates)
        if (item->Title == base && ++seen == n)
            return item;
    return nullptr;
}

TExperimentItem* TExperimentItem::childByTitle(std::string_view title) const {
    return findItemByTitle(title, this);
}

// An empty path, or one that is empty after its prefixes, returns nullptr. Each "..\" climbs one
// level and fails only when there is no parent to leave. Climbing off a top-level item makes the
// next lookup use topLevel.
TExperimentItem* pathToExpItem(std::string_view path, TExperimentItem* parent, const ItemList* topLevel) {
    if (path.empty())
        return nullptr;
    if (path.substr(0, 2) == ".\\")
        path.remove_prefix(2);
    while (path.substr(0, 3) == "..\\") {
        if (!parent)
            return nullptr;
        parent = parent->parent();
        path.remove_prefix(3);
    }
    TExperimentItem* found = nullptr;
    while (!path.empty()) {
        std::string_view component;
        if (path.front() == '[') {
            // Brackets are matched by depth so that a title holding an index survives: "[A[2]]\B"
            // yields component "A[2]" and leaves "\B". An unclosed bracket fails.
            int depth = 0;
            std::size_t close = std::string_view::npos;
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (path[i] == '[')
                    ++depth;
                else if (path[i] == ']' && --depth == 0) {
                    close = i;
                    break;
                }
            }
            if (close == std::string_view::npos)
                return nullptr;
            component = path.substr(1, close - 1);
            path.remove_prefix(close + 1);
        } else {
            // An unbracketed component runs to the end of the path, backslashes included, so it
            // can only be the last component.
            component = path;
            path = {};
        }
        // childByTitle is virtual, so kinds that keep their own item lists are searched too.
        found = parent ? parent->childByTitle(component) : findItemByTitle(component, nullptr, topLevel);
        if (!found)
            return nullptr;
        parent = found;
        if (!path.empty()) {
            // A bracketed component must be followed by a backslash or by the end of the path.
            if (path.front() != '\\')
                return nullptr;
            path.remove_prefix(1);
        }
    }
    return found;
}

} // namespace ordexa
