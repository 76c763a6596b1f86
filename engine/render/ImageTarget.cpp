/*
 * Lends painters the pixels behind a Cairo context: of() fills the target, and written() must
 * follow their writes before Cairo uses the surface again.
 */
#include "engine/render/ImageTarget.h"

namespace engine {

bool ImageTarget::of(cairo_t* cr, ImageTarget& out) {
    // Inside a pushed group this is the group's surface, not the context's original one.
    cairo_surface_t* surface = cairo_get_group_target(cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    out.clips.clear();
    cairo_save(cr);
    // Cairo reports clip rectangles in user space; under the identity matrix that is device space.
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool ok = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        out.clips.push_back(Rect::of(r.x, r.y, r.width, r.height));
    }
    cairo_rectangle_list_destroy(list);
    if (!ok) return false;
    cairo_surface_flush(surface);
    out.surface = surface;
    out.data = cairo_image_surface_get_data(surface);
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    out.stride = cairo_image_surface_get_stride(surface);
    // A group surface starting at device (100, 50) has offset (-100, -50), so device x 120 is
    // column 20.
    cairo_surface_get_device_offset(surface, &out.offsetX, &out.offsetY);
    return out.data != nullptr;
}

void ImageTarget::written() const {
    if (surface) cairo_surface_mark_dirty(surface);
}

}  // namespace engine
