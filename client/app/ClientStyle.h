#pragma once

#include <QProxyStyle>

namespace nv {

/// The client's look: the platform's style, with tooltips that show after 5 ms, also when the mouse
/// moves from one control to the next.
class ClientStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace nv
