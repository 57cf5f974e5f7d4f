@model 9
@sampler x 4
@technique t
@vertex
