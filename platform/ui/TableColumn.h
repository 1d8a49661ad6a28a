#pragma once

#include <platform/foundation/Object.h>

#include <string>

namespace ns {

// A column of a table: the identifier that names its cell views, and its width. The table's last
// column also takes whatever width the others leave.
class TableColumn : public Object {
    NS_OBJECT(TableColumn, Object)
public:
    explicit TableColumn(std::string identifier, double width = 0)
        : m_identifier(std::move(identifier))
        , m_width(width < 0 ? 0 : width)
    {
    }

    const std::string& identifier() const { return m_identifier; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width < 0 ? 0 : width; }

private:
    std::string m_identifier;
    double m_width;
};

}
