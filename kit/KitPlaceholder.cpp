namespace dw_kit_placeholder { }
