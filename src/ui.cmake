# vth_ui sources, one list per folder so each area keeps its own.
include(app/ui.cmake OPTIONAL)
include(views/ui.cmake OPTIONAL)
include(alarm/ui.cmake OPTIONAL)
include(settings/ui.cmake OPTIONAL)
include(widgets/ui.cmake OPTIONAL)
include(records/ui.cmake OPTIONAL)
