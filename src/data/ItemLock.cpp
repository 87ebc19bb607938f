#include "data/ItemLock.h"

#include "data/ExperimentItem.h"

namespace ordexa {

std::string lockRefusal(ItemLock lock, const std::string& subject) {
    switch (lock) {
    case ItemLock::none:
        return {};
    case ItemLock::measured:
        return subject + " is being measured. Stop the acquisition first.";
    case ItemLock::fitted:
        return subject + " is being fitted. Stop the fit first.";
    }
    return {};
}

std::string lockRefusal(ItemLock lock, const TExperimentItem& item) {
    return lockRefusal(lock, "\"" + item.Title + "\"");
}

std::string fitRefusal(ItemLock lock) {
    return lock == ItemLock::measured ? "This region is being measured and cannot be fitted."
                                      : lockRefusal(lock, std::string("This region"));
}

} // namespace ordexa
