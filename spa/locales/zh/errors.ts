import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "请求错误",
  check_input_data: "请检查您输入的数据",
  forbidden: "禁止访问",
  no_permission: "您无权执行此操作",
  not_found: "未找到",
  resource_not_found: "未找到请求的资源",
  server_error: "服务器错误",
  internal_server_error: "服务器发生内部错误",
  bad_gateway: "网关错误",
  invalid_response: "服务器收到了无效的响应",
  service_unavailable: "服务不可用",
  server_unavailable: "服务器暂时无法处理您的请求",
  gateway_timeout: "网关超时",
  server_timeout: "服务器未能及时响应",
  something_went_wrong: "出了点问题",
  request_failed: "处理您的请求时出错",
  network_error: "网络错误",
  check_internet_connection: "请检查您的网络连接",
  request_error: "请求出错",
  try_again_later: "请稍后再试",
};

export default errors;
