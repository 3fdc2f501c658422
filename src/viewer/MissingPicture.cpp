#include "viewer/MissingPicture.h"

#include "catalogue/Dataset.h"
#include "toolkit/Dialogs.h"
#include "core/Error.h"
#include "viewer/Slideshow.h"

namespace fotarium {

void askRemoveMissingRecord(Dataset& pix, Dialogs& dialogs, Slideshow& show, const QString& path)
{
    const bool empty = pix.RecordCount() == 0;
    const qint64 ref = empty ? 0 : pix.field(Field::Ref).AsInteger();
    const Slideshow::Hold pause = show.hold();
    if (!dialogs.askYesNo(path + QStringLiteral(" does not exist - Delete this file from database ?")))
        return;
    if (empty) {
        pix.Delete(); // fails: there is no record to delete
        return;
    }
    // Moving only when something else moved the record keeps the edge flags
    // that the slideshow relies on.
    if (pix.field(Field::Ref).AsInteger() != ref && !pix.Locate(ref))
        throw Error(QStringLiteral("%1 is no longer in the catalogue.").arg(path));
    pix.Delete();
}

} // namespace fotarium
