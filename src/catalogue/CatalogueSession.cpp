#include "catalogue/CatalogueSession.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"

namespace fotarium {

CatalogueSession::CatalogueSession(const QString& databaseFile)
    : database_(std::make_unique<Database>(databaseFile)), pix_(std::make_unique<Dataset>(*database_))
{
    pix_->SetSql(ListQuery::AllRecords);
    pix_->SetIndexFieldNames(QStringLiteral("Name"));
    pix_->Open();
}

CatalogueSession::~CatalogueSession() = default;

void CatalogueSession::findMaxRef() { MaxRef = FindMaxRef(*pix_); }

void CatalogueSession::findLastRef() { LastRef = lastRefByName(*pix_); }

void CatalogueSession::assignKey() { fotarium::assignKey(*pix_, MaxRef); }

} // namespace fotarium
