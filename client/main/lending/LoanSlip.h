#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;

namespace nv {

class ClientDataSet;
class TData;

/// What a loan slip (借阅单) or a return slip (归还单) prints: the company, the slip's title, its
/// labelled lines and the signature lines at the foot.
struct SlipContent {
    QString company;
    QString title;
    QList<QPair<QString, QString>> lines;
    QStringList signatures;
};

/// The company name of the account set (CompanyInfo.fCompanyName); empty when none is recorded.
QString CompanyName(TData& data);

/// The loan slip of the current lending record of `loans`.
SlipContent loanSlip(const ClientDataSet& loans, const QString& company);
/// The return slip of the current return record of `returns`.
SlipContent returnSlip(const ClientDataSet& returns, const QString& company);

/// The slip as one HTML page (text escaped).
QString slipHtml(const SlipContent& slip);

/// Shows the slip in the print preview on an A5 page; printing and PDF through the preview's printer.
void PrintSlip(QWidget* parent, const SlipContent& slip);
/// Prints the slip into a PDF file with the preview's page layout. False when it could not be written.
bool renderSlipToPdf(const SlipContent& slip, const QString& pdfPath);

} // namespace nv
