/*
 * Wraps a ucKW page in a margin-free layout and passes page type, menu events, refreshes and rank
 * mode straight through to it. init makes a fresh store and services, hands the page their raw
 * pointers and keeps the owning objects alive in m_services. Finalize finalizes the page before
 * releasing the store.
 */
#include "app/keywords/KWPageHost.h"

#include <QVBoxLayout>

#include "app/keywords/KWProgramServices.h"
#include "app/keywords/ucKW.h"

KWPageHost::KWPageHost(KWPageType pageType, KWOwner* owner, QWidget* parent)
    : QWidget(parent)
    , m_page(new ucKW(this))
    , m_owner(owner)
{
    m_page->setObjectName(QStringLiteral("kwPage"));
    m_page->setPageType(pageType);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Focus given to the host goes to the page.
    setFocusProxy(m_page);
}

KWPageHost::~KWPageHost() = default;

void KWPageHost::init(zentrel::Scripting* scripting, std::shared_ptr<zentrel::CLog> log,
                      FMain* ownerForm)
{
    (void)ownerForm;
    // ownerForm is not used; the page gets the owner given at construction.
    KWPageServices made = KWPageServices::make(scripting, std::move(log));
    m_page->init(made.store.get(), made.services.get(), m_owner);
    // The page has let go of the earlier ones.
    m_services = std::move(made);
}

void KWPageHost::Refresh()
{
    m_page->Refresh();
}

void KWPageHost::MenuEvent(const QString& menuItemId, int index)
{
    m_page->MenuEvent(menuItemId, index);
}

void KWPageHost::Finalize()
{
    m_page->Finalize();
    m_services.store.reset();
}

void KWPageHost::SetRankMode(bool setAdvanced)
{
    m_page->SetRankMode(setAdvanced);
}
