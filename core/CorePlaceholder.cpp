namespace dw_core_placeholder { }
