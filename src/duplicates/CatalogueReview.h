// The review of duplicates over the catalogue: the groups from the groups
// store, each record read anew from MyPics by its Ref when its group is
// shown, and every tag set by the review stored at once, one committed change
// per record, and shown in the open list.
#pragma once

#include "duplicates/DuplicateReview.h"

#include <QStringList>

#include <memory>

namespace fotarium {

class Dataset;
class GroupStore;

// The store must outlive the review; the reference folders are those of the
// settings now.
std::unique_ptr<DuplicateReview> openDuplicateReview(Dataset& pix, GroupStore& store, const QStringList& referenceFolders);

} // namespace fotarium
