#include "catalogue/CatalogueSession.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"

namespace fotarium {

CatalogueSession::CatalogueSession(const QString& databaseFile)
    : database_(std::make_unique<Database>(databaseFile)), pix_(std::make_unique<Dataset>(*database_))
{
    pix_->SetSql(ListQuery::Design);
    pix_->SetIndexFieldNames(QStringLiteral("Ref;Name"));
    pix_->Open();
}

CatalogueSession::~CatalogueSession() = default;

void CatalogueSession::findMaxRef() { MaxRef = FindMaxRef(*pix_); }

void CatalogueSession::findLastRef()
{
    pix_->Last();
    LastRef = pix_->RecordCount() > 0 ? pix_->field(Field::Ref).AsInteger() : 0;
}

void CatalogueSession::assignKey() { fotarium::assignKey(*pix_, MaxRef); }

} // namespace fotarium
