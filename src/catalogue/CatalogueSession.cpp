#include "catalogue/CatalogueSession.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"

namespace fotarium {

CatalogueSession::CatalogueSession(const QString& databaseFile, ListReading reading)
    : database_(std::make_unique<Database>(databaseFile)), pix_(std::make_unique<Dataset>(*database_))
{
    pix_->SetSql(ListQuery::AllRecords);
    pix_->SetIndexFieldNames(QStringLiteral("Name"));
    if (reading == ListReading::Now) {
        pix_->Open();
        return;
    }
    // The dataset has no listener yet, so opening it tells no one; the
    // connection passes to the reader and back, used by one thread at a time.
    reader_ = std::thread([this] {
        try {
            pix_->Open();
        } catch (...) {
            readError_ = std::current_exception();
        }
    });
}

CatalogueSession::~CatalogueSession()
{
    if (reader_.joinable())
        reader_.join();
}

void CatalogueSession::waitForList()
{
    if (reader_.joinable())
        reader_.join();
    if (readError_)
        std::rethrow_exception(readError_);
}

void CatalogueSession::findMaxRef() { MaxRef = FindMaxRef(*pix_); }

void CatalogueSession::findLastRef() { LastRef = lastRefByName(*pix_); }

void CatalogueSession::assignKey() { fotarium::assignKey(*pix_, MaxRef); }

} // namespace fotarium
