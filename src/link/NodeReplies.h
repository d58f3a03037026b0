#pragma once

#include "app/Notifier.h"
#include "app/SysSettings.h"
#include "link/CComm485.h"
#include "link/Instruct.h"
#include "link/PointTable.h"

namespace vth {

// The reply handlers: OnFrame looks at the reply code and calls its handler, on the
// link's dispatcher thread. A reply shorter than the fields its handler reads is ignored.
class NodeReplies {
public:
    NodeReplies(CComm485& link, PointTable& points, SysSettings& settings, Notifier& notifier);

    // Installs OnFrame as the link's frame handler.
    void attach();
    void OnFrame(const RxInstruct& rx);

private:
    void onIdentify(const RxInstruct& rx);
    void onRealtime(const RxInstruct& rx);

    CComm485& m_link;
    PointTable& m_points;
    SysSettings& m_settings;
    Notifier& m_notifier;
};

}  // namespace vth
