#pragma once
// Lines of mixed Chinese and Latin text, and to-do items, that the search and notes list
// benchmarks build their notes from.
namespace pindrel::bench {

inline const char* const SAMPLE_LINES[] = {
    "周三下午三点和设计组开会，带上打印稿",
    "打开微信给王经理发 Q3 report",
    "去银行办卡，带身份证和户口本",
    "Call the dentist before Friday",
    "买牛奶、面包和两斤苹果",
    "iPhone 手机壳在抽屉里",
    "密码提示：老家门牌号 + 生日",
    "review PR #4821: 修复登录页面的 crash",
    "周末带孩子去图书馆还书",
    "機場接人：航班 CA1832，晚上九點",
    "Meeting notes — budget 2024, 预算下调 10%",
    "给妈妈打电话，问一下体检结果",
    "学习 Rust 第七章 ownership 和 borrowing",
    "快递单号 SF1234567890 到了记得取",
};
inline const char* const SAMPLE_TODOS[] = {"交水电费", "Renew passport", "备份照片到硬盘",
                                           "回复邮件 to Li", "订下周的火车票"};

} // namespace pindrel::bench
