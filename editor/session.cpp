// Where each editable field's value begins on the main screen.
#include "editor/session.h"

Position field_home(EditField field) {
    switch (field) {
        case FIELD_DATE:
            return {2, 31};
        case FIELD_DESCRIPTION:
            return {3, 15};
        case FIELD_TOTAL:
            return {5, 4};
        case FIELD_OTHER:
            return {5, 13};
        case FIELD_TAX_GST:
            return {5, 22};
        case FIELD_PST:
            return {5, 31};
    }
    return {2, 31};
}
