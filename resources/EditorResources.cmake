# The editor's resources: the 16 bitmaps (stored at double scale only) and the three fonts.
#
# OMBREL_EDITOR_RESOURCES is the item list for ombrel_embed_resources, so every module that
# opens the editor (both deliverables, the graphics tests) carries the same table:
#   ombrel_embed_resources(<target> ${OMBREL_EDITOR_RESOURCES})
# The two "Verdana" resources keep their names and carry DejaVu Sans and DejaVu Sans Bold.
set(OMBREL_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

set(OMBREL_FONT_ROBOTO_REGULAR
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
    CACHE FILEPATH "Roboto Regular (fonts-roboto)")
set(OMBREL_FONT_DEJAVU_SANS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    CACHE FILEPATH "DejaVu Sans (fonts-dejavu-core)")
set(OMBREL_FONT_DEJAVU_SANS_BOLD /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    CACHE FILEPATH "DejaVu Sans Bold (fonts-dejavu-core)")

set(OMBREL_EDITOR_BITMAPS
    background led_active clip_protection auto_gain led_limit DA_button selector_filtermode
    selector_chanmode simple_parameter balance_gain mix gain led_clip button_resize pluginmenu
    iconupdateavailable)

set(OMBREL_EDITOR_RESOURCES "")
foreach(_bitmap IN LISTS OMBREL_EDITOR_BITMAPS)
  list(APPEND OMBREL_EDITOR_RESOURCES ${OMBREL_RESOURCES_DIR}/images/${_bitmap}@2x.png)
endforeach()
list(APPEND OMBREL_EDITOR_RESOURCES
    ROBOTO-REGULAR.TTF=${OMBREL_FONT_ROBOTO_REGULAR}
    VERDANA.TTF=${OMBREL_FONT_DEJAVU_SANS}
    VERDANAB.TTF=${OMBREL_FONT_DEJAVU_SANS_BOLD})
