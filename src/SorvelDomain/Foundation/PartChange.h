#pragma once

#include <QObject>
#include <tuple>
#include <utility>

namespace sorvel {

// A view model tells every change through its one `changed()` signal. A view that draws only part
// of the model reacts when that part reads differently from the last time it looked: `part` is
// read now and after every changed(), and `react` runs on `context`'s thread when the reading
// differs (compared with ==).
//
//     onPartChanged(holds, this, [holds] { return std::tuple(holds->undo(), holds->toast()); }, [this] { renderToast(); });
template <class Model, class Part, class React>
QMetaObject::Connection onPartChanged(Model* model, QObject* context, Part part, React react)
{
    auto initial = part();
    return QObject::connect(model, &Model::changed, context,
                            [part = std::move(part), react = std::move(react), last = std::move(initial)]() mutable {
                                auto now = part();
                                if (now == last)
                                    return;
                                last = std::move(now);
                                react();
                            });
}

} // namespace sorvel
